// The fixture of the sample tests: the bundled sample school (a copy of
// samples/centro.xml) converted by the real `puente` program into a working
// directory of its own, and that program's summary.
#pragma once

#include "cli/Cli.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

namespace puente {

inline const QString kSampleDoc = QString(PUENTE_SOURCE_DIR) + "/samples/centro.xml";

struct Process {
    int status;
    QString out, err;
};

// Runs a program to its end: its exit status and what it printed.
inline Process Start(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) ADD_FAILURE() << program.toStdString() << " did not finish";
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class SampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc_ = work_.filePath("centro.xml");
        htemp_ = work_.filePath("HTEMP");
        ASSERT_TRUE(QDir().mkpath(htemp_));
        ASSERT_TRUE(QFile::copy(kSampleDoc, doc_));
        const Process r = Start(QString(PUENTE_BIN_DIR) + "/puente", {"exportar", doc_, "--htemp", htemp_});
        ASSERT_EQ(r.status, kExitDone) << r.err.toStdString();
        exportSummary_ = r.out;
    }
    QTemporaryDir work_;
    QString doc_, htemp_, exportSummary_;
};

}  // namespace puente
