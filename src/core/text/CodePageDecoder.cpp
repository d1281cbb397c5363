#include "core/text/CodePageDecoder.h"

#include <cerrno>
#include <iconv.h>

namespace {
constexpr char16_t kReplacement = 0xFFFD;
constexpr int kSymbolCodePage = 42; // the Symbol and Wingdings fonts' own byte meanings

// Windows-1252 bytes 0x80-0x9F; the rest of the code page is ISO 8859-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

const char *iconvName(int codePage)
{
    switch (codePage) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "CP1361";
    case 10000: return "MACINTOSH";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28592: return "ISO-8859-2";
    case 28595: return "ISO-8859-5";
    default: return nullptr;
    }
}
}

CodePageDecoder::~CodePageDecoder()
{
    for (void *converter : std::as_const(m_converters)) {
        if (converter)
            iconv_close(static_cast<iconv_t>(converter));
    }
}

int CodePageDecoder::codePageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return kSymbolCodePage;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return -1; // 1 (default) and the rest follow the document's code page
    }
}

void *CodePageDecoder::converterFor(int codePage)
{
    const auto found = m_converters.constFind(codePage);
    if (found != m_converters.constEnd())
        return found.value();
    void *converter = nullptr;
    if (const char *name = iconvName(codePage)) {
        const iconv_t opened = iconv_open("UTF-16LE", name);
        if (opened != iconv_t(-1))
            converter = opened;
    }
    m_converters.insert(codePage, converter);
    return converter;
}

void CodePageDecoder::decodeWindows1252(const char *data, qsizetype size, QString &out)
{
    out.reserve(out.size() + size);
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        out.append(byte >= 0x80 && byte < 0xA0 ? QChar(kWindows1252High[byte - 0x80]) : QChar(byte));
    }
}

void CodePageDecoder::decode(int codePage, const char *data, qsizetype size, QString &out)
{
    if (size <= 0)
        return;
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    if (ascii && codePage != kSymbolCodePage) {
        out.append(QLatin1StringView(data, size));
        return;
    }
    if (codePage == 65001) {
        out.append(QString::fromUtf8(data, size));
        return;
    }
    if (codePage == kSymbolCodePage) {
        // Lists written by word processors use the Symbol and Wingdings bullets; other symbols keep
        // their byte values.
        for (qsizetype i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(data[i]);
            out.append(byte == 0xB7 ? QChar(0x2022) : byte == 0xA7 ? QChar(0x25AA) : QChar(byte));
        }
        return;
    }
    void *converter = codePage == 1252 ? nullptr : converterFor(codePage);
    if (!converter) {
        decodeWindows1252(data, size, out);
        return;
    }
    const auto cd = static_cast<iconv_t>(converter);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(data);
    size_t inLeft = size_t(size);
    // A byte never gives more than two UTF-16 units in these code pages; the loop copes if one does.
    QByteArray buffer(qsizetype(inLeft * 4 + 16), Qt::Uninitialized);
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        size_t outLeft = size_t(buffer.size());
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const qsizetype written = buffer.size() - qsizetype(outLeft);
        out.append(QStringView(reinterpret_cast<const char16_t *>(buffer.constData()), written / 2));
        if (result != size_t(-1))
            break;
        if (errno == E2BIG) {
            if (written == 0)
                break; // cannot happen with the buffer above; never loop without progress
            continue;
        }
        // An undefined byte, or a lead byte with no trail byte: mark it and go on with the next byte.
        out.append(QChar(kReplacement));
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}
