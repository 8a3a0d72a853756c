// Write-behind: records kept in memory reach the file, whole and in order, at
// each point the contract names. (A failing write, which raises there and
// leaves a valid table: TableFileSizeLimitPosix_test.cpp.)
#include "DbfTestKit.h"

#include "common/Error.h"
#include "tablestore/Table.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace puente {
namespace {

using namespace testkit;

// HORAS has no width given; kRecordLength assumes CreateTable gives a Float field 20 bytes.
const QList<FieldSpec> kFields = {{"COD", FieldKind::Character, 8}, {"HORAS", FieldKind::Float}};
// 97 bytes: the 32-byte header, one 32-byte descriptor per field, and the terminator byte.
constexpr int kHeaderLength = 32 + 2 * 32 + 1;
// 29 bytes: the deletion flag, COD's 8 bytes and HORAS's 20.
constexpr int kRecordLength = 1 + 8 + 20;

// Reads the header's record count as a little-endian value from bytes 4 to 7; bytes 03 00 00 00
// there give 3.
qint64 HeaderCount(const QByteArray& b) {
    qint64 n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(b.at(4 + i));
    return n;
}

// Record i carries COD "C<i>" and HORAS i, so any split of calls yields the same content as
// Reference.
void PostRecords(Table& t, int from, int to) {
    for (int i = from; i < to; ++i) {
        t.Append();
        t.FieldByName("COD").SetAsString(QStringLiteral("C%1").arg(i));
        t.FieldByName("HORAS").SetAsFloat(i);
        t.Post();
    }
}

// The file of a table holding records 0..count-1, written record by record.
QByteArray Reference(int count) {
    // Written without write-behind, this is the expected file byte for byte.
    TempDir dir;
    Table t(dir.path(), "REF");
    t.CreateTable(kFields);
    t.Open();
    PostRecords(t, 0, count);
    t.Close();
    return ReadFile(dir.file("REF.DBF"));
}

struct WriteCase {
    const char* name;
    // The call that must flush the kept records; an empty one leaves the flush to Close.
    std::function<void(Table&)> trigger;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class TableWriteBehind : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TableWriteBehind, KeptRecordsReachTheFileWhereTheContractSays) {
    TempDir dir;
    Table t(dir.path(), "REF");
    t.CreateTable(kFields);
    t.Open();
    t.SetWriteBehind(true);
    PostRecords(t, 0, 3);
    EXPECT_EQ(t.LiveRecordCount(), 3) << "kept records count";
    EXPECT_EQ(t.FieldByName("COD").AsString(), "C2") << "cursor on the last posted record";
    const QByteArray before = ReadFile(dir.file("REF.DBF"));
    // 98 bytes, the header and the end marker only, with the count still 0.
    EXPECT_EQ(before.size(), kHeaderLength + 1) << "nothing written yet";
    EXPECT_EQ(HeaderCount(before), 0);

    GetParam().trigger(t);
    // Close after the trigger must not write the records a second time.
    t.Close();
    EXPECT_EQ(ReadFile(dir.file("REF.DBF")), Reference(3));
}

// First, Next, Locate and turning write-behind off each flush. Next from the last record reaches
// Eof and stays on C2.
INSTANTIATE_TEST_SUITE_P(Points, TableWriteBehind,
                         ::testing::Values(WriteCase{"close", [](Table&) {}},
                                           WriteCase{"first",
                                                     [](Table& t) {
                                                         t.First();
                                                         EXPECT_EQ(t.FieldByName("COD").AsString(), "C0");
                                                     }},
                                           WriteCase{"next",
                                                     [](Table& t) {
                                                         t.Next();
                                                         EXPECT_TRUE(t.Eof());
                                                         EXPECT_EQ(t.FieldByName("COD").AsString(), "C2");
                                                     }},
                                           WriteCase{"locate",
                                                     [](Table& t) {
                                                         ASSERT_TRUE(t.Locate("COD", "C1"));
                                                         EXPECT_EQ(t.FieldByName("HORAS").AsString(), "1");
                                                     }},
                                           WriteCase{"turned off", [](Table& t) { t.SetWriteBehind(false); }}),
                         CaseNamer());

TEST(TableWriteBehindBatches, LargeRunsAreWrittenAsTheyGoAndTheFileStaysValid) {
    // 40000 × 29 = 1,160,000 bytes of records.
    constexpr int kRecords = 40000;  // about 1.1 MiB
    TempDir dir;
    Table t(dir.path(), "REF");
    t.CreateTable(kFields);
    t.Open();
    t.SetWriteBehind(true);
    PostRecords(t, 0, kRecords);
    const QByteArray partial = ReadFile(dir.file("REF.DBF"));
    const qint64 written = HeaderCount(partial);
    // Posting alone must have flushed at least one batch, but not all of them.
    EXPECT_GT(written, 0) << "a batch was written without being asked";
    EXPECT_LT(written, kRecords);
    // Between batches the file is complete: the header count, the records and the end marker
    // agree.
    EXPECT_EQ(partial.size(), kHeaderLength + written * kRecordLength + 1);
    EXPECT_EQ(partial.back(), '\x1A');
    t.Close();
    EXPECT_EQ(ReadFile(dir.file("REF.DBF")), Reference(kRecords));
}

TEST(TableWriteBehindBatches, CountsRecordsInTheFileAndKeptAlike) {
    TempDir dir;
    Table t(dir.path(), "REF");
    t.CreateTable(kFields);
    t.Open();
    PostRecords(t, 0, 4);  // in the file
    // Turning write-behind on after records were written keeps counting from the file's 4.
    t.SetWriteBehind(true);
    PostRecords(t, 4, 7);  // kept
    EXPECT_EQ(t.LiveRecordCount(), 7);
    t.Close();
    t.Open();
    t.SetWriteBehind(true);
    EXPECT_EQ(t.LiveRecordCount(), 7);  // counted from the file, then kept up
    PostRecords(t, 7, 9);
    EXPECT_EQ(t.LiveRecordCount(), 9);
    t.Close();
    EXPECT_EQ(ReadFile(dir.file("REF.DBF")), Reference(9));
}

// Destroying the Table without Close still writes all five kept records.
TEST(TableWriteBehindBatches, TableDestroyedWithoutCloseWritesWhatItKept) {
    TempDir dir;
    {
        Table t(dir.path(), "REF");
        t.CreateTable(kFields);
        t.Open();
        t.SetWriteBehind(true);
        PostRecords(t, 0, 5);
    }
    EXPECT_EQ(ReadFile(dir.file("REF.DBF")), Reference(5));
}

TEST(TableWriteBehindBatches, UnsetAppendDroppedWhileRecordsAreKept) {
    TempDir dir;
    Table t(dir.path(), "REF");
    t.CreateTable(kFields);
    t.Open();
    t.SetWriteBehind(true);
    PostRecords(t, 0, 2);
    // An appended record with nothing set is not written; the next Append drops it.
    t.Append();  // nothing set: dropped by the next move
    t.Append();
    t.FieldByName("COD").SetAsString("C2");
    t.FieldByName("HORAS").SetAsFloat(2);
    t.Post();
    t.Append();
    t.Next();  // drops it, writes the kept records, stays on the last one
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("COD").AsString(), "C2");
    t.Close();
    // Only the three posted records reach the file.
    EXPECT_EQ(ReadFile(dir.file("REF.DBF")), Reference(3));
}

}  // namespace
}  // namespace puente
