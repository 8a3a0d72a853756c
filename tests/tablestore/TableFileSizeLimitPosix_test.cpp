// Writes that fail part-way: a child process under a file-size limit
// (RLIMIT_FSIZE, what `ulimit -f` sets; POSIX only) appends records, one by
// one or kept in memory, until the limit stops it. The write raises naming
// the file, and the table stays valid with the records written before.
#include "DbfTestKit.h"

#include "common/Error.h"
#include "platform/Signals.h"
#include "support/ChildProcess.h"
#include "tablestore/Table.h"

#include <QDir>

#include <gtest/gtest.h>

namespace puente {
namespace {

using namespace testkit;

int U8(const QByteArray& b, int at) { return static_cast<unsigned char>(b.at(at)); }
int U16(const QByteArray& b, int at) { return U8(b, at) | (U8(b, at + 1) << 8); }
qint64 U32(const QByteArray& b, int at) { return U16(b, at) | (qint64(U16(b, at + 2)) << 16); }

// A child process with a file-size limit appends until the limit stops it.
TEST(TablePost, WriteBeyondFileSizeLimitRaisesAndLeavesTableValid) {
    TempDir dir;
    Table created(dir.path(), "GRANDE");
    created.CreateTable({{"TXT", FieldKind::Character, 20}});
    const int headerLength = 32 + 32 + 1;
    const int recordLength = 21;
    const qint64 limit = headerLength + 10 * recordLength + 5;  // the 11th record fits only in part

    const test::ChildOutcome child = test::RunInChild([&](QString& said) {
        IgnoreFileSizeSignal();
        test::LimitFileSize(limit);
        said = ErrorOf([&] {
            Table t(dir.path(), "GRANDE");
            t.Open(OpenMode::Exclusive);
            for (int i = 0; i < 100; ++i) {
                t.Append();
                t.FieldByName("TXT").SetAsString(QStringLiteral("registro %1").arg(i));
                t.Post();
            }
        });
        return 0;
    });
    ASSERT_EQ(child.code, 0);

    EXPECT_EQ(child.said,
              QStringLiteral("No se pudo escribir en el archivo '%1': el archivo supera el tamaño máximo permitido")
                  .arg(QDir::toNativeSeparators(dir.file("GRANDE.DBF"))));
    const QByteArray b = ReadFile(dir.file("GRANDE.DBF"));
    EXPECT_EQ(b.size(), headerLength + 10 * recordLength + 1);
    EXPECT_EQ(U32(b, 4), 10);
    EXPECT_EQ(U8(b, b.size() - 1), 0x1A);
    Table t(dir.path(), "GRANDE");
    t.Open();
    EXPECT_EQ(t.LiveRecordCount(), 10);
}

// The write-behind table: a code and a number.
const QList<FieldSpec> kFields = {{"COD", FieldKind::Character, 8}, {"HORAS", FieldKind::Float}};
constexpr int kHeaderLength = 32 + 2 * 32 + 1;
constexpr int kRecordLength = 1 + 8 + 20;

void PostRecords(Table& t, int from, int to) {
    for (int i = from; i < to; ++i) {
        t.Append();
        t.FieldByName("COD").SetAsString(QStringLiteral("C%1").arg(i));
        t.FieldByName("HORAS").SetAsFloat(i);
        t.Post();
    }
}

// A child process with a file-size limit keeps records in memory; Close
// cannot write them, raises, and leaves the table as it was.
TEST(TableWriteBehindBatches, CloseBeyondFileSizeLimitRaisesAndLeavesTableValid) {
    TempDir dir;
    Table created(dir.path(), "GRANDE");
    created.CreateTable(kFields);
    const qint64 limit = kHeaderLength + 10 * kRecordLength + 5;  // 100 records do not fit

    const test::ChildOutcome child = test::RunInChild([&](QString& said) {
        IgnoreFileSizeSignal();
        test::LimitFileSize(limit);
        Table t(dir.path(), "GRANDE");
        said = ErrorOf([&] {
            t.Open(OpenMode::Exclusive);
            t.SetWriteBehind(true);
            PostRecords(t, 0, 100);
        });
        said += " | " + ErrorOf([&] { t.Close(); });
        said += QStringLiteral(" | %1").arg(t.IsOpen() ? "abierta" : "cerrada");
        return 0;
    });
    ASSERT_EQ(child.code, 0);

    EXPECT_EQ(child.said,
              QStringLiteral("<sin error> | No se pudo escribir en el archivo '%1': el archivo supera el tamaño máximo "
                             "permitido | cerrada")
                  .arg(QDir::toNativeSeparators(dir.file("GRANDE.DBF"))));
    const QByteArray b = ReadFile(dir.file("GRANDE.DBF"));
    EXPECT_EQ(b.size(), kHeaderLength + 1);
    EXPECT_EQ(U32(b, 4), 0);
    EXPECT_EQ(b.back(), '\x1A');
    Table t(dir.path(), "GRANDE");
    t.Open();
    EXPECT_EQ(t.LiveRecordCount(), 0);
}

}  // namespace
}  // namespace puente
