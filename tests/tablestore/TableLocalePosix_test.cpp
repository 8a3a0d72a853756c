// The user's decimal separator: numbers read and written by a child process
// started with a Spanish locale (LC_ALL, as a POSIX system chooses it).
#include "DbfTestKit.h"

#include "tablestore/Table.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace puente {
namespace {

using namespace testkit;

// Runs in a child process started with a Spanish locale (see below).
TEST(SpanishLocaleChild, NumbersUseTheUserDecimalSeparator) {
    if (qEnvironmentVariableIsEmpty("PUENTE_TABLESTORE_SPANISH_CHILD")) GTEST_SKIP() << "run by TableLocale";
    TempDir dir;
    WriteFile(dir.file("SOLUC.DBF"),
              Dbf3({{"HORA", 'N', 5, 2}, {"HORAS", 'N', 20, 4}}, {Live(" 2.50" + QByteArray(20, ' '))}));
    Table t(dir.path(), "SOLUC");
    t.Open();
    EXPECT_EQ(t.FieldByName("HORA").AsString(), "2,5");
    EXPECT_TRUE(t.Locate("HORA", "2,5"));
    t.Append();
    t.FieldByName("HORAS").SetAsString("1,25");
    EXPECT_EQ(t.FieldByName("HORAS").AsString(), "1,25");
    EXPECT_EQ(ErrorOf([&] { t.FieldByName("HORAS").SetAsString("1.25"); }),
              QStringLiteral("'1.25' no es un número válido para el campo 'HORAS'"));
    t.Post();
    t.Close();
    EXPECT_EQ(ReadFile(dir.file("SOLUC.DBF")).mid(32 + 64 + 1 + 26, 26), QByteArray(6, ' ') + "              1.2500");
}

TEST(TableLocale, NumbersUseTheUserDecimalSeparator) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "es_ES.UTF-8");
    env.insert("PUENTE_TABLESTORE_SPANISH_CHILD", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                {QStringLiteral("--gtest_filter=SpanishLocaleChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
}  // namespace puente
