// windows-1252 is the program's own (exchange/Windows1252Encoding): libxml2
// finds our handler under every name glibc knows it by, on every platform,
// and reads and writes what glibc's iconv read and wrote, byte for byte: the
// five bytes the code page leaves undefined refuse the document with the same
// message and place, and a character the code page lacks is written as a
// character reference. The expected messages and places are those the Linux
// build gave with glibc's iconv; on glibc, the functions are also compared
// with iconv itself, byte by byte and code point by code point.
#include "ExchangeTestSupport.h"

#include "exchange/Document.h"
#include "exchange/DocumentStream.h"
#include "exchange/LibxmlGlue.h"
#include "exchange/Windows1252Encoding.h"

#include <QTemporaryDir>

#include <libxml/encoding.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <cerrno>
#include <iconv.h>
#endif

namespace puente {
namespace {

// Bytes 0x80-0x9F that the code page defines, and their characters.
const QByteArray kLowerSpecials =
    "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F";
// The characters of kLowerSpecials, one per byte and in the same order, so the defined bytes and
// their text line up position by position.
const QString kLowerSpecialsText = QStringLiteral(
    "\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D\u2018\u2019\u201C\u201D\u2022"
    "\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178");

// Every byte 0x80-0xFF that has a character; 0xA0-0xFF hold the Latin-1
// characters of the same number.
QByteArray definedUpperBytes() {
    // The 27 defined bytes of 0x80-0x9F followed by the 96 bytes 0xA0-0xFF, giving 123 bytes in
    // all.
    QByteArray bytes = kLowerSpecials;
    for (int b = 0xA0; b <= 0xFF; ++b) bytes.append(char(b));
    return bytes;
}
QString definedUpperText() {
    QByteArray latin1;
    for (int b = 0xA0; b <= 0xFF; ++b) latin1.append(char(b));
    // fromLatin1 maps each byte to the code point of the same value. Appended after the 27
    // specials, this gives 123 characters, matching definedUpperBytes one to one.
    return kLowerSpecialsText + QString::fromLatin1(latin1);
}

// The five bytes of 0x80-0x9F missing from kLowerSpecials. Each one generates its own set of
// refused cases.
const char* const kUndefinedBytes[] = {"\x81", "\x8D", "\x8F", "\x90", "\x9D"};

QByteArray declaration(const char* encoding) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n";
}

// ---------------------------------------------------------------------------
// The handler is ours, under every name glibc gives windows-1252

struct NameCase {
    const char* name;
    // false: a spelling glibc does not know, which is not ours either (on
    // Linux, a libxml2 built with ICU may still find ICU's converter for it).
    bool ours;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class Windows1252Name : public ::testing::TestWithParam<NameCase> {};

// ensureInitialized comes first so the program's handler is registered before libxml2 is asked for
// one.
TEST_P(Windows1252Name, FindsOurHandler) {
    xml::ensureInitialized();
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(GetParam().name);
    // An unknown spelling may still yield some other handler. It must not use our input function,
    // and it is closed because each lookup of it is made anew.
    if (!GetParam().ours) {
        if (handler) {
            EXPECT_NE(handler->input, &xml::windows1252ToUtf8);
            xmlCharEncCloseFunc(handler);
        }
        return;
    }
    ASSERT_NE(handler, nullptr);
    // Not iconv's: an iconv handler has no functions of its own, carries the
    // name as asked and is made anew at every lookup.
    EXPECT_STREQ(handler->name, "WINDOWS-1252");
    EXPECT_EQ(handler->input, &xml::windows1252ToUtf8);
    EXPECT_EQ(handler->output, &xml::utf8ToWindows1252);
#ifdef LIBXML_ICONV_ENABLED
    EXPECT_EQ(handler->iconv_in, nullptr);
    EXPECT_EQ(handler->iconv_out, nullptr);
#endif
    // The same pointer for a repeated lookup, and for a different spelling, shows a single
    // registered handler rather than one built per lookup.
    EXPECT_EQ(xmlFindCharEncodingHandler(GetParam().name), handler);
    EXPECT_EQ(xmlFindCharEncodingHandler("windows-1252"), handler);
    // Closing a registered handler returns 0 and does not free it, so the next lookup still finds
    // the same pointer.
    EXPECT_EQ(xmlCharEncCloseFunc(handler), 0);  // registered: stays
    EXPECT_EQ(xmlFindCharEncodingHandler(GetParam().name), handler);
}

// wInDoWs-1252 checks that lookup ignores case. The four false entries are near-miss spellings
// that must not reach our handler.
INSTANTIATE_TEST_SUITE_P(Names, Windows1252Name,
                         ::testing::Values(NameCase{"windows-1252", true}, NameCase{"Windows-1252", true},
                                           NameCase{"WINDOWS-1252", true}, NameCase{"wInDoWs-1252", true},
                                           NameCase{"cp1252", true}, NameCase{"CP1252", true}, NameCase{"Cp1252", true},
                                           NameCase{"MS-ANSI", true}, NameCase{"ms-ansi", true},
                                           NameCase{"windows1252", false}, NameCase{"cp-1252", false},
                                           NameCase{"x-cp1252", false}, NameCase{"1252", false}),
                         [](const auto& info) {
                             // gtest parameter names allow only letters, digits and underscores,
                             // so each hyphen becomes an underscore, for example MS-ANSI becomes
                             // MS_ANSI.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------
// Reading

struct ReadCase {
    const char* name;
    QByteArray document;
    QString nombre;  // the root's attribute "nombre"
    // Left null in cases without children to check, which skips the child checks.
    QString last;    // the attribute "v" of the root's last child, when any
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// A root with many children before the last one, `lines` of them: the
// conversion runs over several chunks of input.
QByteArray withManyChildren(const char* encoding, int lines, const QByteArray& lastValue) {
    QByteArray doc = declaration(encoding) + "<centro nombre=\"\x80\">\n";
    // Every child repeats the same four code-page bytes followed by its index, so the first
    // child's v reads back as those four characters and " 0".
    for (int i = 0; i < lines; ++i) doc += "<m v=\"\x80\x93\xF1\x99 " + QByteArray::number(i) + "\"/>\n";
    return doc + "<m v=\"" + lastValue + "\"/>\n</centro>\n";
}

// A document whose root has the attribute nombre="<nombre>".
QByteArray rootNamed(const char* encoding, const QByteArray& nombre) {
    return declaration(encoding) + "<centro nombre=\"" + nombre + "\"/>";
}

// Each spelling must turn the same 123 bytes into the same 123 characters. ascii_and_controls
// shows a tab reference expanded and 0x7F passed through. The many_chunks cases check both the
// first and the last child after 20000 lines, and the cp1252 one also uses the cp1252 spelling
// over many chunks.
const QList<ReadCase> kReadCases = {
    {"windows_1252", rootNamed("windows-1252", definedUpperBytes()), definedUpperText(), {}},
    {"Windows_1252", rootNamed("Windows-1252", definedUpperBytes()), definedUpperText(), {}},
    {"WINDOWS_1252", rootNamed("WINDOWS-1252", definedUpperBytes()), definedUpperText(), {}},
    {"cp1252", rootNamed("cp1252", definedUpperBytes()), definedUpperText(), {}},
    {"CP1252", rootNamed("CP1252", definedUpperBytes()), definedUpperText(), {}},
    {"MS_ANSI", rootNamed("MS-ANSI", definedUpperBytes()), definedUpperText(), {}},
    {"single_quotes_one_line",
     "<?xml version='1.0' encoding='cp1252'?><centro nombre='\x80\x9F\xFF'/>",
     QStringLiteral("\u20AC\u0178\u00FF"),
     {}},
    {"ascii_and_controls", rootNamed("windows-1252", "a&#9;b\x7F"), QStringLiteral("a\tb\u007F"), {}},
    {"many_chunks", withManyChildren("windows-1252", 20000, definedUpperBytes()), QStringLiteral("\u20AC"),
     definedUpperText()},
    {"many_chunks_cp1252", withManyChildren("cp1252", 20000, "\x9C\x8C"), QStringLiteral("\u20AC"),
     QStringLiteral("\u0153\u0152")},
};

class Windows1252Read : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Windows1252Read, GivesTheCodePagesCharacters) {
    const ReadCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("centro.xml");
    ASSERT_TRUE(writeBytes(path, c.document));
    // Each document is loaded four ways: Whole and ElementsOnly, each from the file and from the
    // bytes. All four must give the same attributes.
    for (const Reading reading : {Reading::Whole, Reading::ElementsOnly}) {
        for (const bool fromFile : {true, false}) {
            SCOPED_TRACE(fromFile ? "from file" : "from bytes");
            Document doc;
            const LoadResult r = fromFile ? doc.load(path, reading) : doc.loadFromBytes(c.document, {}, reading);
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_EQ(doc.documentElement().attribute("nombre"), c.nombre);
            // Only cases with children give last a value; the others leave it null through {}.
            if (!c.last.isNull()) {
                const QList<Element> children = doc.documentElement().childElements();
                ASSERT_FALSE(children.isEmpty());
                EXPECT_EQ(children.back().attribute("v"), c.last);
                EXPECT_EQ(children.front().attribute("v"), QStringLiteral("\u20AC\u201C\u00F1\u2122 0"));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, Windows1252Read, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The undefined bytes refuse the document, as glibc's iconv refused it

struct RefusedCase {
    std::string name;
    QByteArray document;
    QString message;
    int line;
    int column;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Bytes are listed as two-digit uppercase hex after the fixed text. For example, the bytes 0x81
// and 'y' give "... bytes 0x81 0x79".
QString conversionFailed(const QByteArray& bytes) {
    QString message = QStringLiteral("input conversion failed due to input error, bytes");
    for (const char b : bytes) message += " 0x" + QString::number(uchar(b), 16).rightJustified(2, '0').toUpper();
    return message;
}

// Each undefined byte yields six cases. Every expected message names the refused byte and the
// three bytes after it, so the text depends on what each case places after the byte.
std::vector<RefusedCase> refusedCases() {
    std::vector<RefusedCase> cases;
    for (const char* undefined : kUndefinedBytes) {
        const QByteArray b(undefined);
        const std::string hex = b.toHex().toUpper().toStdString();
        cases.push_back({"attribute_" + hex, declaration("windows-1252") + "<centro nombre=\"x" + b + "y\"/>",
                         conversionFailed(b + "y\"/"), 2, 18});
        cases.push_back({"cp1252_attribute_" + hex, declaration("cp1252") + "<centro nombre=\"\x80" + b + "\x80\"/>",
                         conversionFailed(b + "\x80\"/"), 2, 18});
        cases.push_back({"first_line_" + hex, "<?xml version='1.0' encoding='cp1252'?><centro a='" + b + "bcd'/>",
                         conversionFailed(b + "bcd"), 1, 51});
        cases.push_back({"text_" + hex, declaration("Windows-1252") + "<centro>\n<a>\x80\x80" + b + "abc</a></centro>",
                         conversionFailed(b + "abc"), 3, 6});
        cases.push_back({"comment_" + hex, declaration("MS-ANSI") + "<!-- " + b + " -->\n<centro/>",
                         conversionFailed(b + " --"), 2, 6});
        cases.push_back({"deep_" + hex, withManyChildren("windows-1252", 20000, "\xE1" + b + "\xE9 fin"),
                         conversionFailed(b + "\xE9 f"), 20003, 8});
    }
    return cases;
}

class Windows1252Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Windows1252Refused, WithGlibcsMessageAndPlace) {
    const RefusedCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("centro.xml");
    ASSERT_TRUE(writeBytes(path, c.document));
    for (const Reading reading : {Reading::Whole, Reading::ElementsOnly, Reading::HeadOnly}) {
        for (const bool fromFile : {true, false}) {
            SCOPED_TRACE(fromFile ? "from file" : "from bytes");
            Document doc;
            const LoadResult r = fromFile ? doc.load(path, reading) : doc.loadFromBytes(c.document, {}, reading);
            EXPECT_EQ(r.status, LoadResult::Status::NotWellFormed);
            EXPECT_EQ(r.message, c.message);
            EXPECT_EQ(r.line, c.line);
            EXPECT_EQ(r.column, c.column);
            EXPECT_TRUE(doc.isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, Windows1252Refused, ::testing::ValuesIn(refusedCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Writing

struct WriteCase {
    const char* name;
    QString value;
    QByteArray written;  // the value as the document holds it
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// Characters outside the code page become decimal references; for example, U+4E2D is 0x4E2D =
// 20013. U+0081 to U+009D and U+0080 and U+009F also get references, because those bytes either
// hold other characters or none at all. U+E0001 and U+E007F are dropped, while U+E0080, past that
// range, is written as &#917632;.
const QList<WriteCase> kWriteCases = {
    {"ascii", QStringLiteral("Aula 1-B"), "Aula 1-B"},
    {"escaped_as_ever", QStringLiteral("a&b<c>\"d\"\te\n"), "a&amp;b&lt;c&gt;&quot;d&quot;&#9;e&#10;"},
    {"every_defined_upper_character", definedUpperText(), definedUpperBytes()},
    {"outside_the_code_page", QStringLiteral("\u4E2D \u0151 \u20AD"), "&#20013; &#337; &#8365;"},
    {"outside_the_16_bit_range", QStringLiteral("\U0001D11E!"), "&#119070;!"},
    {"controls_of_the_undefined_bytes", QStringLiteral("\u0081\u008D\u008F\u0090\u009D"),
     "&#129;&#141;&#143;&#144;&#157;"},
    {"other_c1_controls", QStringLiteral("\u0080\u009F"), "&#128;&#159;"},
    {"mixed", QStringLiteral("\u00D1 and\u00FA \u20AC \u4E2D\u201C"), "\xD1 and\xFA \x80 &#20013;\x93"},
    // glibc's converters drop the Unicode tag characters when they write an
    // 8-bit code page; so does ours.
    {"tag_characters_dropped_as_glibc_does", QStringLiteral("a\U000E0001b\U000E007Fc\U000E0080d"), "abc&#917632;d"},
};

class Windows1252Write : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Windows1252Write, GivesTheCodePagesBytesAndReferences) {
    const WriteCase& c = GetParam();
    // Every case runs with four spellings. The declaration line is expected back exactly as
    // spelled, followed by the root carrying v.
    for (const char* encoding : {"windows-1252", "cp1252", "Windows-1252", "MS-ANSI"}) {
        SCOPED_TRACE(encoding);
        const QByteArray head = declaration(encoding) + "<centro/>\n";
        // head.left keeps the declaration line, up to and including its newline.
        const QByteArray expected = head.left(head.indexOf('\n') + 1) + "<centro v=\"" + c.written + "\"/>\n";

        Document whole;
        ASSERT_TRUE(whole.loadFromBytes(head).ok());
        whole.documentElement().setAttribute("v", c.value);
        EXPECT_EQ(whole.toBytes(), expected);

        Document streamedHead;
        // The stream starts from a head-only load of the same text. It is expected to write the
        // same bytes as toBytes on the whole document.
        ASSERT_TRUE(streamedHead.loadFromBytes(head, {}, Reading::HeadOnly).ok());
        QTemporaryDir dir;
        const QString path = dir.filePath("resultado.xml");
        {
            DocumentStream stream(streamedHead, path);
            stream.startElement("centro");
            stream.attribute("v", c.value);
            stream.endElement();
            stream.commit();
        }
        EXPECT_EQ(readBytes(path), expected);

        // And it reads back, but for what the code page cannot hold.
        Document again;
        ASSERT_TRUE(again.loadFromBytes(expected).ok());
        // Only the encoding name is compared. It must be kept as spelled in the declaration.
        EXPECT_EQ(again.encoding(), QString::fromLatin1(encoding));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Windows1252Write, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Large values go through libxml2's encoder in pieces of 64 KiB, which cut
// characters in two: the cut waits for the rest. (Few characters outside the
// code page: libxml2 takes time for each one in a large buffer.)
TEST(Windows1252Write, LargeValuesCutInPieces) {
    // One part is 1000 three-character groups plus one character outside the code page. Each group
    // becomes 3 bytes and the outside character becomes the 8 bytes of &#20013;, so a part is 3008
    // bytes and a value 20 parts plus the offset. Two such values go well past 64 KiB.
    const QByteArray head = declaration("windows-1252") + "<centro/>\n";
    for (int offset = 0; offset < 3; ++offset) {
        SCOPED_TRACE(offset);
        const QString part = QStringLiteral("\u20AC\u00F1\u201C").repeated(1000) + QStringLiteral("\u4E2D");
        const QByteArray partBytes = QByteArray("\x80\xF1\x93").repeated(1000) + "&#20013;";
        // The offset of 0 to 2 leading x's moves every later character by that many bytes. This
        // shifts where each 64 KiB piece of UTF-8 input ends relative to the multibyte characters.
        const QString value = QString(offset, 'x') + part.repeated(20);
        const QByteArray bytes = QByteArray(offset, 'x') + partBytes.repeated(20);
        const QByteArray expected = head.left(head.indexOf('\n') + 1) + "<centro>\n  <m v=\"" + bytes +
                                    "\"/>\n  <m v=\"" + bytes + "\"/>\n</centro>\n";

        Document whole;
        ASSERT_TRUE(whole.loadFromBytes(head).ok());
        for (int i = 0; i < 2; ++i) {
            Element m = whole.createElement("m");
            m.setAttribute("v", value);
            whole.documentElement().appendChild(m);
        }
        // EXPECT_TRUE on == keeps a failure from printing both buffers of over 120 KB that
        // EXPECT_EQ would show.
        EXPECT_TRUE(whole.toBytes() == expected);

        Document streamedHead;
        ASSERT_TRUE(streamedHead.loadFromBytes(head, {}, Reading::HeadOnly).ok());
        QTemporaryDir dir;
        const QString path = dir.filePath("resultado.xml");
        {
            DocumentStream stream(streamedHead, path);
            stream.startElement("centro");
            for (int i = 0; i < 2; ++i) {
                stream.startElement("m");
                stream.attribute("v", value);
                stream.endElement();
            }
            stream.endElement();
            stream.commit();
        }
        EXPECT_TRUE(readBytes(path) == expected);
    }
}

// ---------------------------------------------------------------------------
// The functions keep libxml2's contract

struct ChunkCase {
    const char* name;
    bool reading;  // windows-1252 to UTF-8; else UTF-8 to windows-1252
    QByteArray in;
    // Output room in bytes; the buffer has one extra guard byte beyond it.
    int room;  // *outlen given
    int result;
    int consumed;  // *inlen after
    QByteArray out;
};
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

// result is the number of bytes written on success, -1 when out of room, -2 for refused input and
// -3 for a partial character at the end waiting for more; consumed is the input taken before
// stopping. For example, write_tag_character_dropped consumes all 6 bytes but writes 2, so result
// is 2.
const QList<ChunkCase> kChunkCases = {
    {"read_all", true, "a\x80\xF1", 16, 6, 3, "a\xE2\x82\xAC\xC3\xB1"},
    {"read_nothing", true, "", 16, 0, 0, ""},
    {"read_stops_at_undefined", true, "ab\x81-d", 16, -2, 2, "ab"},
    {"read_undefined_first", true, "\x9D", 16, -2, 0, ""},
    {"read_out_of_room_inside_character", true, "a\x80", 3, -1, 1, "a"},
    {"read_out_of_room", true, "abc", 2, -1, 2, "ab"},
    {"read_no_room", true, "a", 0, -1, 0, ""},
    {"write_all", false, "a\xE2\x82\xAC\xC3\xB1", 16, 3, 6, "a\x80\xF1"},
    {"write_nothing", false, "", 16, 0, 0, ""},
    {"write_stops_at_character_outside", false, "a\xE4\xB8\xAD!", 16, -2, 1, "a"},
    {"write_stops_at_control_of_undefined_byte", false, "a\xC2\x81", 16, -2, 1, "a"},
    {"write_partial_at_end_waits", false, "a\xE2\x82", 16, -3, 1, "a"},
    {"write_partial_lead_at_end_waits", false, "ab\xF0", 16, -3, 2, "ab"},
    {"write_partial_outside_at_end_waits", false, "a\xF0\x9D\x84", 16, -3, 1, "a"},
    {"write_cut_then_other_byte_is_refused", false, "a\xE2\x82z", 16, -2, 1, "a"},
    {"write_continuation_first_refused", false, "a\x82", 16, -2, 1, "a"},
    {"write_overlong_refused", false, "a\xC0\xAF", 16, -2, 1, "a"},
    {"write_surrogate_refused", false, "a\xED\xA0\x80", 16, -2, 1, "a"},
    {"write_tag_character_dropped", false, "a\xF3\xA0\x80\x81!", 16, 2, 6, "a!"},
    {"write_out_of_room", false, "abc", 2, -1, 2, "ab"},
    {"write_out_of_room_before_outside", false, "ab\xE4\xB8\xAD", 2, -1, 2, "ab"},
};

class Windows1252Chunk : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(Windows1252Chunk, ConvertsAsLibxml2Expects) {
    const ChunkCase& c = GetParam();
    // Only room bytes are given to the function. The extra byte keeps 0xEE, and the last check
    // shows nothing was written past the room.
    std::vector<unsigned char> out(size_t(c.room) + 1, 0xEE);
    int outlen = c.room;
    int inlen = int(c.in.size());
    const auto* in = reinterpret_cast<const unsigned char*>(c.in.constData());
    const int result = c.reading ? xml::windows1252ToUtf8(out.data(), &outlen, in, &inlen)
                                 : xml::utf8ToWindows1252(out.data(), &outlen, in, &inlen);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(inlen, c.consumed);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), outlen), c.out);
    EXPECT_EQ(out[size_t(c.room)], 0xEE);  // nothing beyond the room
}

INSTANTIATE_TEST_SUITE_P(Chunks, Windows1252Chunk, ::testing::ValuesIn(kChunkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A null input with inlen 0 is how libxml2 starts a conversion. It must return 0 and report no
// output.
TEST(Windows1252Chunk, InitialisationCallWritesNothing) {
    unsigned char out[4];
    int outlen = 4;
    int inlen = 0;
    EXPECT_EQ(xml::utf8ToWindows1252(out, &outlen, nullptr, &inlen), 0);
    EXPECT_EQ(outlen, 0);
    EXPECT_EQ(inlen, 0);
}

#if defined(__GLIBC__)
// ---------------------------------------------------------------------------
// Byte for byte what glibc's iconv does, through libxml2's iconv wrapper
// (libxml2 2.9.14, xmlIconvWrapper: EILSEQ gives -2, E2BIG -1, anything else
// -3, success 0)

struct Outcome {
    int result;  // 0 for success
    int consumed;
    QByteArray out;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{" << o.result << ", " << o.consumed << ", " << o.out.toHex().toStdString() << "}";
}

// Opens iconv in both directions for each test. compare runs glibc and our functions on the same
// input and room, and counts every case where their outcomes differ.
class GlibcParity : public ::testing::Test {
protected:
    void SetUp() override {
        toUtf8_ = iconv_open("UTF-8", "WINDOWS-1252");
        fromUtf8_ = iconv_open("WINDOWS-1252", "UTF-8");
        ASSERT_NE(toUtf8_, iconv_t(-1));
        ASSERT_NE(fromUtf8_, iconv_t(-1));
    }
    void TearDown() override {
        if (toUtf8_ != iconv_t(-1)) iconv_close(toUtf8_);
        if (fromUtf8_ != iconv_t(-1)) iconv_close(fromUtf8_);
    }

    static Outcome glibc(iconv_t cd, const std::string& in, int room) {
        // Resets the shift state, so a conversion that stopped midway cannot affect the next
        // comparison.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> out(size_t(room) + 1);
        char* inp = const_cast<char*>(in.data());
        size_t inleft = in.size();
        char* outp = out.data();
        size_t outleft = size_t(room);
        errno = 0;
        const size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        Outcome o{0, int(in.size() - inleft), QByteArray(out.data(), qsizetype(size_t(room) - outleft))};
        // Input left over counts as failure even when iconv returned normally. If errno is still
        // 0, that maps to -3.
        if (inleft != 0 || r == size_t(-1)) o.result = errno == EILSEQ ? -2 : errno == E2BIG ? -1 : -3;
        return o;
    }
    static Outcome ours(bool reading, const std::string& in, int room) {
        std::vector<unsigned char> out(size_t(room) + 1);
        int outlen = room;
        int inlen = int(in.size());
        const auto* inp = reinterpret_cast<const unsigned char*>(in.data());
        const int r = reading ? xml::windows1252ToUtf8(out.data(), &outlen, inp, &inlen)
                              : xml::utf8ToWindows1252(out.data(), &outlen, inp, &inlen);
        // Our functions return a byte count on success while the glibc side has none, so any
        // positive result is folded to 0 before comparing.
        return Outcome{r > 0 ? 0 : r, inlen, QByteArray(reinterpret_cast<const char*>(out.data()), outlen)};
    }
    // Counts the differences, showing the first few.
    void compare(bool reading, const std::string& in, int room) {
        const Outcome expected = glibc(reading ? toUtf8_ : fromUtf8_, in, room);
        const Outcome got = ours(reading, in, room);
        if (got == expected) return;
        // Every difference is counted, but only the first 10 are reported, keeping the loops over
        // millions of inputs from flooding the output.
        if (++differences_ <= 10)
            ADD_FAILURE() << (reading ? "reading " : "writing ")
                          << QByteArray::fromStdString(in).toHex(' ').toStdString() << " room " << room << ": glibc "
                          << expected << ", ours " << got;
    }

    iconv_t toUtf8_ = iconv_t(-1);
    iconv_t fromUtf8_ = iconv_t(-1);
    int differences_ = 0;
};

// A plain UTF-8 encoder with no validity checks. For example, U+20AC takes the three-byte branch:
// 0x20AC>>12 = 2 gives 0xE2, then 0x82 and 0xAC.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

TEST_F(GlibcParity, ReadsEveryByteAndPairOfBytes) {
    // Every byte alone, and again followed by 'a', with room 0 to 4. A final loop covers every
    // two-byte pair with ample room.
    for (int b = 0; b < 256; ++b) {
        for (int room = 0; room < 5; ++room) {
            compare(true, std::string(1, char(b)), room);
            compare(true, std::string(1, char(b)) + "a", room);
        }
    }
    for (int pair = 0; pair < 0x10000; ++pair) compare(true, std::string{char(pair >> 8), char(pair)}, 8);
    EXPECT_EQ(differences_, 0);
}

TEST_F(GlibcParity, WritesEveryCodePoint) {
    // Every code point is written between 'a' and 'b', and then each truncated prefix after 'a'.
    // At end of input, a prefix must give the same wait-or-refuse outcome as in glibc.
    for (char32_t c = 0; c < 0x110000; ++c) {
        // Surrogate code points cannot appear in well-formed UTF-8, so they are skipped.
        if (c >= 0xD800 && c < 0xE000) continue;
        const std::string s = utf8(c);
        compare(false, "a" + s + "b", 8);
        for (size_t cut = 1; cut < s.size(); ++cut) compare(false, "a" + s.substr(0, cut), 8);
    }
    EXPECT_EQ(differences_, 0);
}

TEST_F(GlibcParity, WritesMalformedUtf8) {
    for (int pair = 0; pair < 0x10000; ++pair) {
        const std::string s{char(pair >> 8), char(pair)};
        compare(false, s, 8);
        compare(false, s + "z", 8);
    }
    // A set of bytes across the ASCII, continuation and lead ranges, combined after each lead byte
    // from 0xC0 into three- and four-byte sequences.
    const unsigned char follow[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                    0xC0, 0xC2, 0xE0, 0xED, 0xF0, 0xF4, 0xF8, 0xFC, 0xFF};
    for (int lead = 0xC0; lead < 0x100; ++lead) {
        for (const unsigned char x : follow) {
            for (const unsigned char y : follow) {
                compare(false, std::string{char(lead), char(x), char(y)}, 8);
                for (const unsigned char z : follow)
                    compare(false, std::string{char(lead), char(x), char(y), char(z)}, 8);
            }
        }
        for (int continuations = 0; continuations < 7; ++continuations) {
            std::string s(1, char(lead));
            // For k from 0 to 5 this adds 0x80, 0x87, 0x8E, 0x95, 0x9C and 0xA3, all within the
            // continuation range.
            for (int k = 0; k < continuations; ++k) s += char(0x80 + 7 * k);
            compare(false, s, 8);
            compare(false, s + "z", 8);
            compare(false, "a" + s, 8);
        }
    }
    EXPECT_EQ(differences_, 0);
}

TEST_F(GlibcParity, RunsOutOfRoomWhereGlibcDoes) {
    // Each head is joined with each tail and converted in both directions with room 0 to 9. This
    // places the room limit before, inside and after characters of every length, and before
    // refused or partial tails.
    const char* const heads[] = {"", "ab", "a\xC3\xB1", "\xE2\x82\xAC\xE2\x82\xAC", "\x80\x80", "\xF3\xA0\x80\x81"};
    const char* const tails[] = {
        "",         "z",    "\x81",     "\xC3\xB1", "\xE2\x82\xAC",    "\xE4\xB8\xAD", "\xF3\xA0\x80\x81",
        "\xE2\x82", "\xFF", "\xC0\x80", "\xC2\x81", "\xF0\x9D\x84\x9E"};
    for (const char* head : heads) {
        for (const char* tail : tails) {
            for (int room = 0; room < 10; ++room) {
                compare(false, std::string(head) + tail, room);
                compare(true, std::string(head) + tail, room);
            }
        }
    }
    EXPECT_EQ(differences_, 0);
}
#endif

}  // namespace
}  // namespace puente
