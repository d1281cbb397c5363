#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

// Decodes bytes of a Windows code page (1250-1258, 874, 932, 936, 949, 950, 1361, 437, 850, 10000,
// 65001 ...) to text. Windows-1252 is built in; the others use the C library's converters, opened once
// per decoder and code page. An unknown code page decodes as Windows-1252; bytes the code page does not
// define become U+FFFD. Not thread-safe: use one decoder per thread.
class CodePageDecoder final
{
public:
    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    // Appends the text of bytes [data, data + size) in codePage to out.
    void decode(int codePage, const char *data, qsizetype size, QString &out);

    // The code page that a font's RTF \fcharset number stands for, or -1 for "the document's own".
    static int codePageForCharset(int charset);

private:
    void *converterFor(int codePage);
    static void decodeWindows1252(const char *data, qsizetype size, QString &out);

    QHash<int, void *> m_converters; // code page -> iconv_t, or nullptr when the C library lacks it
};
