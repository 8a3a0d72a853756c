// The sample school's six tables read by an independent dBase reader,
// python3-dbfread (tests/cli/dump_tables.py, run with Debian's python3),
// give exactly the expected dump that this engine gives (Sample_test.cpp).
#include "SampleTest.h"

namespace puente {
namespace {

TEST_F(SampleTest, AnIndependentReaderReadsTheExpectedValues) {
    const QString expected = QString::fromUtf8(test::ReadFile(QString(PUENTE_TEST_DATA) + "/cli/sample-tables.txt"));
    ASSERT_FALSE(expected.isEmpty());
    const Process dbfread = Start(DEBIAN_PYTHON, {QString(PUENTE_SOURCE_DIR) + "/tests/cli/dump_tables.py", htemp_});
    ASSERT_EQ(dbfread.status, 0) << dbfread.err.toStdString();
    EXPECT_EQ(dbfread.out, expected);
}

}  // namespace
}  // namespace puente
