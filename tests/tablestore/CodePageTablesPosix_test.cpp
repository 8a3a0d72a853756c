// The built-in upper halves of code pages 852, 866, 1250 and 1251, which the
// engine once took from Qt's converters, against Debian's Qt (ICU), which
// knows them all: a table that the engine reads on Windows, whose Qt has no
// such converters, decodes to exactly the text it decodes to here.
#include "tablestore/CodePage.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

namespace puente {
namespace {

struct Page {
    int number;
    const char* qtName;
};

class BuiltInCodePage : public ::testing::TestWithParam<Page> {};

TEST_P(BuiltInCodePage, DecodesEveryByteAsQtsConverterDoes) {
    const Page page = GetParam();
    QStringDecoder decoder(page.qtName);
    ASSERT_TRUE(decoder.isValid()) << page.qtName;
    const CodePage& codePage = CodePage::ForNumber(page.number);
    ASSERT_EQ(codePage.number(), page.number);
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        const QString expected = decoder.decode(QByteArrayView(&byte, 1));
        decoder.resetState();
        const QString got = codePage.Decode(&byte, 1);
        // ICU leaves 0xAA of 852 undefined; Windows' code page 852 has the
        // not sign there, and so has the engine.
        if (page.number == 852 && b == 0xAA) {
            EXPECT_EQ(got, QString(QChar(0x00AC)));
            continue;
        }
        EXPECT_EQ(got, expected) << page.number << " byte " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BuiltInCodePage,
                         ::testing::Values(Page{852, "IBM852"}, Page{866, "IBM866"}, Page{1250, "windows-1250"},
                                           Page{1251, "windows-1251"}),
                         [](const auto& info) { return std::to_string(info.param.number); });

}  // namespace
}  // namespace puente
