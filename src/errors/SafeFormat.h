#pragma once
#include <cstddef>
#include <cstdint>

// Text formatting for a signal handler: into a fixed buffer, no allocation, no locale, no lock.

inline std::size_t SafeLength(const char *s)
{
    std::size_t n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

// Appends to a caller's buffer and always keeps it terminated; what does not fit is cut off.
class SafeBuffer
{
public:
    SafeBuffer(char *buffer, std::size_t size) : m_buffer(buffer), m_size(size) { m_buffer[0] = '\0'; }

    SafeBuffer &text(const char *s)
    {
        while (*s != '\0' && m_length + 1 < m_size)
            m_buffer[m_length++] = *s++;
        m_buffer[m_length] = '\0';
        return *this;
    }
    SafeBuffer &number(std::uint64_t value)
    {
        char digits[21];
        int n = 0;
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        return reversed(digits, n);
    }
    SafeBuffer &signedNumber(std::int64_t value)
    {
        if (value < 0) {
            text("-");
            return number(std::uint64_t(0) - std::uint64_t(value));
        }
        return number(std::uint64_t(value));
    }
    // "0x" and the digits; padded to 16 digits when wide.
    SafeBuffer &hex(std::uint64_t value, bool wide = true)
    {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        while (wide && n < 16)
            digits[n++] = '0';
        text("0x");
        return reversed(digits, n);
    }
    const char *c_str() const { return m_buffer; }
    std::size_t length() const { return m_length; }

private:
    SafeBuffer &reversed(const char *digits, int n)
    {
        while (n > 0 && m_length + 1 < m_size)
            m_buffer[m_length++] = digits[--n];
        m_buffer[m_length] = '\0';
        return *this;
    }

    char *m_buffer;
    std::size_t m_size;
    std::size_t m_length = 0;
};
