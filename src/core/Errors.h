#pragma once
#include <QString>
#include <stdexcept>

// A failed file-system or I/O operation. The message is the system's own text, ready to show to the user.
class IoError : public std::runtime_error
{
public:
    explicit IoError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
