#include "StackWalk.h"

#include "SafeFormat.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <QRegularExpression>

#include <cxxabi.h>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxFrames = 64;

struct Walk
{
    TraceSink sink;
    void *context;
    void text(const char *s) { sink(context, s, SafeLength(s)); }
};

// One pass over the frames; returns whether a signal frame was seen. With skipToSignal, frames are written
// from the interrupted function on.
bool WalkOnce(Walk &out, bool skipToSignal)
{
    unw_context_t uc;
    unw_cursor_t cursor;
    if (unw_getcontext(&uc) != 0 || unw_init_local(&cursor, &uc) != 0) {
        out.text("(no stack trace)\n");
        return false;
    }
    bool writing = !skipToSignal;
    bool sawSignal = false;
    int frame = 0;
    do {
        // libunwind marks the interrupted function's frame, the first one past the signal trampoline.
        if (!writing) {
            if (unw_is_signal_frame(&cursor) <= 0)
                continue;
            writing = sawSignal = true;
        }
        unw_word_t ip = 0;
        unw_word_t offset = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &ip);
        char name[512];
        const int found = unw_get_proc_name(&cursor, name, sizeof name, &offset);
        char line[64];
        SafeBuffer b(line, sizeof line);
        b.text("#").number(unsigned(frame)).text(" ").hex(ip).text(" ");
        out.text(b.c_str());
        if (found == 0 || found == -UNW_ENOMEM) {
            name[sizeof name - 1] = '\0';
            out.text(name);
            SafeBuffer o(line, sizeof line);
            o.text("+").hex(offset, false);
            out.text(o.c_str());
        } else {
            out.text("??");
        }
        out.text("\n");
        ++frame;
    } while (unw_step(&cursor) > 0 && frame < kMaxFrames);
    return sawSignal;
}

void AppendToString(void *context, const char *text, std::size_t length)
{
    static_cast<std::string *>(context)->append(text, length);
}

QString Demangled(const QString &name)
{
    int status = 0;
    char *plain = abi::__cxa_demangle(name.toLatin1().constData(), nullptr, nullptr, &status);
    if (status != 0 || !plain)
        return name;
    QString result = QString::fromLatin1(plain);
    std::free(plain);
    return result;
}

} // namespace

void WalkStack(TraceSink sink, void *context, bool belowSignalFrame)
{
    Walk out{sink, context};
    // Without a signal frame on the stack (the handler was called some other way) the whole stack is shown.
    if (belowSignalFrame && !WalkOnce(out, true))
        WalkOnce(out, false);
    else if (!belowSignalFrame)
        WalkOnce(out, false);
}

QString CurrentStackTrace()
{
    std::string raw;
    WalkStack(AppendToString, &raw, false);
    // The frames of the walk itself and of this function say nothing about the caller.
    QStringList lines = QString::fromLatin1(raw.c_str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QLatin1String("CurrentStackTrace"))) {
            lines = lines.mid(i + 1);
            break;
        }
    }
    return ReadableTrace(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

QString ReadableTrace(const QString &trace)
{
    static const QRegularExpression mangled(QStringLiteral(R"((?<=\s)(_Z[A-Za-z0-9_.$]+)(?=\+0x))"));
    QString result;
    qsizetype from = 0;
    for (auto it = mangled.globalMatch(trace); it.hasNext();) {
        const auto m = it.next();
        result += trace.mid(from, m.capturedStart(1) - from);
        result += Demangled(m.captured(1));
        from = m.capturedEnd(1);
    }
    result += trace.mid(from);
    return result;
}

void PrepareStackWalk()
{
    // No cache: its lock could be held by the very code that faulted.
    unw_set_caching_policy(unw_local_addr_space, UNW_CACHE_NONE);
    // One step sets the unwinder up; the names are not looked up, which keeps the start fast.
    unw_context_t uc;
    unw_cursor_t cursor;
    if (unw_getcontext(&uc) == 0 && unw_init_local(&cursor, &uc) == 0)
        unw_step(&cursor);
}
