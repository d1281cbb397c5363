/*
 * Overrides event delivery so that an exception leaving any handler is caught, logged by type and
 * place only, and passed to the error handler, and the event counts as not handled. Constructing
 * the application installs the fatal-signal handler with a report header built from the current
 * program state.
 */
#include "ReportingApplication.h"

#include "errors/BugReport.h"
#include "errors/FatalSignals.h"
#include "errors/StackWalk.h"

#include <QEvent>
#include <QThread>
#include <QtDebug>

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace {

QString TypeName(const std::type_info *type)
{
    if (!type)
        return QStringLiteral("unknown exception");
    int status = 0;
    // __cxa_demangle allocates the plain name with malloc; on failure status is non-zero and the
    // mangled name is used instead, and free(nullptr) does nothing.
    char *plain = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : type->name());
    std::free(plain);
    return name;
}

} // namespace

ReportingApplication::ReportingApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    InstallFatalSignalHandler(ReportHeader(CurrentProgramState(-1)));
}

bool ReportingApplication::notify(QObject *receiver, QEvent *event)
{
    // Taken before delivery: the receiver may be gone when its handler has failed.
    const char *receiverClass = receiver ? receiver->metaObject()->className() : "none";
    // A null event is reported as event 0.
    const int eventType = event ? int(event->type()) : 0;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report({TypeName(&typeid(e)), QString::fromLocal8Bit(e.what()),
                QStringLiteral("%1, event %2").arg(QString::fromLatin1(receiverClass)).arg(eventType),
                CurrentStackTrace()});
    } catch (...) {
        // For an exception not derived from std::exception only its type can be read, so the text
        // stays empty.
        report({TypeName(abi::__cxa_current_exception_type()), QString(),
                QStringLiteral("%1, event %2").arg(QString::fromLatin1(receiverClass)).arg(eventType),
                CurrentStackTrace()});
    }
    // Reached only after a catch; false tells Qt the event was not handled.
    return false;
}

void ReportingApplication::report(EscapedError error)
{
    // The type only: the text may hold the user's data.
    qCritical().noquote() << "An error escaped an event handler:" << error.type << "in" << error.where;
    if (!m_handler)
        return;
    // An error caught on another thread is queued to the application's thread, and the handler is
    // checked again there because it may have been reset in between.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, error] { if (m_handler) m_handler(error); }, Qt::QueuedConnection);
        return;
    }
    m_handler(error);
}
