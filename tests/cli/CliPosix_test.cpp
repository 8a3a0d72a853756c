// The headless tool where POSIX systems differ: standard output that cannot
// be written (/dev/full), and the default working directory, which off
// Windows is drive C: of the Wine prefix.
#include "CliTestSupport.h"

#include <QProcess>

namespace puente {
namespace {

TEST_F(CliTest, TheWorkingDirectoryByDefaultIsNamedWithHowToChooseAnother) {
    const QByteArray saved = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", QFile::encodeName(htemp_.filePath("sin-wine")));
    const Outcome r = RunTool({"exportar", kSmall});
    qputenv("WINEPREFIX", saved);
    EXPECT_EQ(r.status, kExitNoInput);
    EXPECT_TRUE(r.err.contains(htemp_.filePath("sin-wine/drive_c/HTEMP"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("--htemp")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("WINEPREFIX")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(htemp_.filePath("sin-wine")));
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"exportar", kSmall, "--htemp", htemp_.path()},
                                    QStringList{"exportar", kSmall, "--htemp", htemp_.path(), "--json"}}) {
        QProcess p;
        p.setStandardOutputFile("/dev/full");
        p.start(QString(PUENTE_BIN_DIR) + "/puente", args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), kExitOutputFailed) << args.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace puente
