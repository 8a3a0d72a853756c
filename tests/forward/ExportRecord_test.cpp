// The forward run records which document its tables came from, with them:
// a run that goes through leaves the record of its document, one that
// fails or only simulates leaves the record as it was, and the backup of
// the replaced tables keeps theirs, which a restore puts back.
#include "forward/ForwardRun.h"

#include "common/Error.h"
#include "run/Backups.h"
#include "run/DocumentRecord.h"
#include "run/Restore.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace puente {
namespace {

using test::ReadFile;
using test::WriteFile;

const QString kRecord = kDocumentRecordName;

// Each test gets an empty working directory and a separate folder for documents; Doc writes a
// document into that folder and returns its path.
class ExportRecordTest : public ::testing::Test {
protected:
    QString Doc(const QString& name, const QByteArray& bytes) { return WriteFile(docs_.path(), name, bytes); }
    QString RecordPath() const { return htemp_.filePath(kRecord); }
    QByteArray Record() const { return QFileInfo::exists(RecordPath()) ? ReadFile(RecordPath()) : "<none>"; }

    QTemporaryDir htemp_, docs_;
    const QString small_ = QString(PUENTE_TEST_DATA) + "/forward/small.xml";
};

TEST_F(ExportRecordTest, ARunRecordsItsDocumentAtTheRunsTime) {
    // The window is widened by a second each way, so the recorded time is checked loosely against
    // the clock reads around the run.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    RunForward(small_, htemp_.path());
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const DocumentRecord small = RecordOf(small_);
    EXPECT_EQ(small.size, QFileInfo(small_).size());
    EXPECT_EQ(Record(), DocumentRecordBytes(small));
    const std::optional<DocumentRecord> read = ReadDocumentRecord(htemp_.path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->document, QFileInfo(small_).absoluteFilePath());
    EXPECT_EQ(read->sha256, small.sha256);
    EXPECT_TRUE(read->time >= before && read->time <= after) << read->time.toString(Qt::ISODate).toStdString();
    // A run that goes through leaves no staging folder behind.
    EXPECT_FALSE(QFileInfo::exists(htemp_.filePath(".puente-staging")));
}

// What leaves the working directory as it was leaves the record as it was.
struct KeptCase {
    const char* name;
    QByteArray document;  // the second run's document
    bool simulate;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class RecordKept : public ExportRecordTest, public ::testing::WithParamInterface<KeptCase> {};

// The first run writes the record; the second run either simulates or is given a document it must
// refuse.
TEST_P(RecordKept, ByARunThatChangesNoTable) {
    const KeptCase& c = GetParam();
    RunForward(small_, htemp_.path());
    const QByteArray record = Record();
    const QDateTime time = ReadDocumentRecord(htemp_.path())->time;
    const QString other = Doc("otro.xml", c.document);
    bool failed = false;
    try {
        RunForward(other, htemp_.path(), ForwardOptions{c.simulate, "puente"});
    } catch (const Error&) {
        failed = true;
    }
    // Only the simulation may go through; both broken documents must throw an Error, and in every
    // case the record keeps its bytes and its time.
    EXPECT_EQ(failed, !c.simulate);
    EXPECT_EQ(Record(), record);
    EXPECT_EQ(ReadDocumentRecord(htemp_.path())->time, time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordKept,
    ::testing::Values(KeptCase{"simulation", "<centro><materias><dmaterias abrev='O' codigo='O1'/></materias></centro>",
                               true},
                      KeptCase{"not_well_formed", "<centro><materias>", false},
                      KeptCase{"not_an_exchange_document", "<otro/>", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportRecordTest, TheBackupKeepsTheRecordOfTheTablesItHoldsAndARestorePutsItBack) {
    RunForward(small_, htemp_.path());
    const QByteArray recordOfSmall = Record();
    const QString other = Doc("otro.xml", "<centro><materias><dmaterias abrev='O' codigo='O1'/></materias></centro>");
    // The second run replaces the tables that came from small.xml, so its backup holds those
    // tables.
    const ForwardReport second = RunForward(other, htemp_.path(), ForwardOptions{false, "ventana"});
    EXPECT_EQ(Record(), DocumentRecordBytes(RecordOf(other)));

    const std::optional<BackupInfo> backup = FindBackup(htemp_.path(), second.backup);
    // The backup's origin is the record of the tables it holds (small.xml), while its document is
    // the run that replaced them.
    ASSERT_TRUE(backup && backup->origin);
    EXPECT_EQ(backup->origin->document, QFileInfo(small_).absoluteFilePath());
    EXPECT_EQ(backup->document, other);  // the run that replaced them

    // Restoring puts back the record of small.xml, and the restore makes its own backup,
    // restored.backup, of the tables it replaced.
    const RestoreReport restored = RestoreBackup(htemp_.path(), second.backup, "ventana");
    EXPECT_EQ(Record(), recordOfSmall);
    // Restoring that backup brings back the record of the other document, so the record follows
    // the tables both ways.
    RestoreBackup(htemp_.path(), restored.backup, "ventana");
    EXPECT_EQ(Record(), DocumentRecordBytes(RecordOf(other)));
}

}  // namespace
}  // namespace puente
