// Locking: two opens of one table, in this process and in another program,
// exclusive against exclusive and shared; creating a held table; the test
// for a held table. (A read-only file: TableLockPosix_test.cpp.)
#include "TableLockKit.h"

#include "common/Error.h"
#include "support/HeldElsewhere.h"
#include "tablestore/Table.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace puente {
namespace {

using namespace testkit;

// One row of the lock matrix: the mode of the first open, the mode of the second, and whether the
// second open must be refused.
struct LockCase {
    const char* name;
    OpenMode first;
    OpenMode second;
    bool conflict;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class TableLocks : public ::testing::TestWithParam<LockCase> {};

TEST_P(TableLocks, SecondOpenInThisProcess) {
    const LockCase& c = GetParam();
    TempDir dir;
    MakeProft(dir);
    Table first(dir.path(), "PROFT");
    Table second(dir.path(), "PROFT");
    first.Open(c.first);
    // ErrorOf gives the text of what the call raised, or "<sin error>" when it raised nothing, so
    // one comparison covers both outcomes.
    EXPECT_EQ(ErrorOf([&] { second.Open(c.second); }), c.conflict ? InUse(dir) : QStringLiteral("<sin error>"));
    EXPECT_EQ(second.IsOpen(), !c.conflict);
    // Closing a Table whose open was refused must also work, because second.Close() runs in every
    // case.
    first.Close();
    second.Close();
    // Reopening after both closes shows the first lock was released; MakeProft's first record
    // reads ABREV "ANA".
    second.Open(c.second);  // free once the first is closed
    EXPECT_EQ(second.FieldByName("ABREV").AsString(), "ANA");
}

TEST_P(TableLocks, SecondOpenInAnotherProcess) {
    const LockCase& c = GetParam();
    TempDir dir;
    MakeProft(dir);
    Table held(dir.path(), "PROFT");
    held.Open(c.first);
    // The other program opens the table in c.second while this process holds it. said() carries
    // its error text on refusal, or the ABREV it read when it opened.
    const test::TableOpenedElsewhere other(dir.path(), "PROFT", c.second);
    EXPECT_EQ(other.said(), c.conflict ? InUse(dir) : QStringLiteral("ANA"));
    EXPECT_EQ(other.opened(), !c.conflict);
}

TEST_P(TableLocks, HeldByAnotherProcess) {
    const LockCase& c = GetParam();
    TempDir dir;
    MakeProft(dir);
    Table t(dir.path(), "PROFT");
    {
        // The scope ends the other program, and its lock must then be gone for the open after the
        // block.
        const test::TableOpenedElsewhere other(dir.path(), "PROFT", c.first);
        ASSERT_TRUE(other.opened()) << other.said().toStdString();
        EXPECT_EQ(ErrorOf([&] { t.Open(c.second); }), c.conflict ? InUse(dir) : QStringLiteral("<sin error>"));
        t.Close();
    }
    t.Open(c.second);  // free once the other program has ended
    EXPECT_TRUE(t.IsOpen());
}

// Only shared with shared may coexist; every pairing that involves an exclusive open conflicts,
// whichever open comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableLocks,
    ::testing::Values(LockCase{"exclusive_then_exclusive", OpenMode::Exclusive, OpenMode::Exclusive, true},
                      LockCase{"exclusive_then_shared", OpenMode::Exclusive, OpenMode::Shared, true},
                      LockCase{"shared_then_exclusive", OpenMode::Shared, OpenMode::Exclusive, true},
                      LockCase{"shared_then_shared", OpenMode::Shared, OpenMode::Shared, false}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

TEST(TableLocking, CreatingATableHeldElsewhereIsRefusedAndChangesNothing) {
    TempDir dir;
    MakeProft(dir);
    const QByteArray before = ReadFile(dir.file("PROFT.DBF"));
    Table t(dir.path(), "PROFT");
    {
        // A shared hold elsewhere is enough to refuse CreateTable, and the file must keep its
        // bytes exactly.
        const test::TableHeldElsewhere held(dir.path(), "PROFT", OpenMode::Shared);
        EXPECT_EQ(ErrorOf([&] { t.CreateTable({{"OTRO", FieldKind::Integer}}); }), InUse(dir));
        EXPECT_EQ(ReadFile(dir.file("PROFT.DBF")), before);
    }
    t.CreateTable({{"OTRO", FieldKind::Integer}});
    t.Open();
    EXPECT_EQ(t.Fields().at(0).name, "OTRO");
}

TEST(TableLocking, IsHeldElsewhereTellsWithoutOpening) {
    TempDir dir;
    EXPECT_FALSE(Table::IsHeldElsewhere(dir.path(), "PROFT")) << "missing table";
    MakeProft(dir);
    EXPECT_FALSE(Table::IsHeldElsewhere(dir.path(), "PROFT"));
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        Table t(dir.path(), "PROFT");
        t.Open(mode);
        // A table open in this same process counts as held, and the name matches whatever its
        // letter case.
        EXPECT_TRUE(Table::IsHeldElsewhere(dir.path(), "proft"));
        t.Close();
        EXPECT_FALSE(Table::IsHeldElsewhere(dir.path(), "PROFT"));
    }
    // Testing leaves the table free for an exclusive open.
    Table t(dir.path(), "PROFT");
    t.Open(OpenMode::Exclusive);
    EXPECT_TRUE(t.IsOpen());
}

TEST(TableLocking, OpeningAnOpenTableChangesNothing) {
    TempDir dir;
    MakeProft(dir);
    Table t(dir.path(), "PROFT");
    t.Open(OpenMode::Exclusive);
    // Opening a table that is already open does nothing, even in another mode, and a second Close
    // is harmless.
    t.Open(OpenMode::Exclusive);
    t.Open(OpenMode::Shared);
    EXPECT_EQ(t.FieldByName("ABREV").AsString(), "ANA");
    t.Close();
    t.Close();
    EXPECT_FALSE(t.IsOpen());
}

}  // namespace
}  // namespace puente
