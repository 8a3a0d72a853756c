// The window's return run against the record of the exported document: the
// question when the chosen document is another, its two answers in both
// modes, nothing asked without a record; and the button that opens the
// backups, where it stands in each mode.
#include "AppTestSupport.h"

#include "forward/ForwardRun.h"
#include "run/DocumentRecord.h"
#include "run/Restore.h"
#include "run/RunLog.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace puente {
namespace {

using test::ReadFile;
using test::WriteFile;

const QString kReminder = QString::fromUtf8(
    "message:Deberá Abrir el fichero XML de ZELTA,\r\ndesde el cual realizó la Importación a Horalis");

class DocumentCheckTest : public test::WindowFixture {
protected:
    void SetUp() override {
        centro_ = docs_.filePath("centro.xml");
        ASSERT_TRUE(QFile::copy(QString(PUENTE_TEST_DATA) + "/forward/small.xml", centro_));
        // The same identifiers under another name of the school: only the
        // record tells the two apart.
        QByteArray other = ReadFile(centro_);
        other.replace("IES Prueba", "IES Otro");
        otro_ = WriteFile(docs_.path(), "otro.xml", other);
        RunForward(centro_, htemp_.path(), ForwardOptions{false, "ventana"});
        ASSERT_TRUE(QFile::copy(QString(PUENTE_TEST_DATA) + "/return/soluc_dbase3.dbf",
                                QDir(htemp_.path()).filePath("SOLUC.DBF")));
    }
    QString Question(const QString& chosen) const {
        const DocumentRecord r = *ReadDocumentRecord(htemp_.path());
        return QString(
                   "ask:Las tablas de Horalis de la carpeta de trabajo se exportaron el %1 desde el documento '%2', "
                   "y el documento elegido, '%3', es otro.\n\nEl resultado puede llevar identificadores que ZELTA "
                   "lea como otras materias, grupos o profesores.\n\n¿Desea continuar?")
            .arg(r.time.toString("dd/MM/yyyy 'a las' HH:mm"), QDir::toNativeSeparators(r.document),
                 QDir::toNativeSeparators(chosen));
    }
    QString LastLogEntry() const { return ReadRunLog(htemp_.path()).value(0); }

    QString centro_, otro_;
};

struct CheckCase {
    const char* name;
    QStringList parameters;
    const char* chosen;  // "centro.xml" or "otro.xml"
    std::function<void(const QString& htemp, const QString& docs)> before;
    std::deque<bool> asks;  // the answers to the question; none: "Cancelar", its default
    bool asked;
    bool finished;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class WindowChecksTheDocument : public DocumentCheckTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(WindowChecksTheDocument, BeforeTheReturnRunReadsAnything) {
    const CheckCase& c = GetParam();
    if (c.before) c.before(htemp_.path(), docs_.path());
    const QString chosen = docs_.filePath(c.chosen);
    const QString question = c.asked ? Question(chosen) : QString();
    dialogs_.files = {chosen};
    dialogs_.asks = c.asks;
    auto form = MakeWindow(c.parameters);
    form->show();
    if (!form->commandLineMode()) QTest::mouseClick(form->BImportar, Qt::LeftButton);

    QStringList wanted{kReminder, "file"};
    if (c.asked) wanted << question;
    if (c.finished) wanted << "message:Proceso finalizado";
    EXPECT_EQ(dialogs_.log, wanted);
    const QString result = docs_.filePath(QString("ResultadoHoralis") + c.chosen);
    EXPECT_EQ(QFile::exists(result), c.finished);
    EXPECT_EQ(form->outcome(), c.finished ? 1 : 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Cancelled, the run did not finish, and that is all: the window stays.
    EXPECT_EQ(form->hasClosed(), c.finished && form->commandLineMode());
    EXPECT_EQ(form->isVisible(), !form->hasClosed());
    EXPECT_TRUE(LastLogEntry().contains(c.finished ? "\nResultado: finalizado\n" : "\nResultado: cancelado\n"))
        << LastLogEntry().toStdString();
    if (form->commandLineMode() && !form->hasClosed()) {
        EXPECT_TRUE(form->close());
        EXPECT_EQ(Report(), "[Transformadores]\r\nTransformado=0\r\n");
    }
}

// Tables exported by another program or an earlier version.
void RemoveRecord(const QString& htemp, const QString&) {
    ASSERT_TRUE(QFile::remove(QDir(htemp).filePath(kDocumentRecordName)));
}

// Another forward run, then the restore of the tables it replaced: the
// record is centro.xml's again.
void ExportOtherThenRestore(const QString& htemp, const QString& docs) {
    RunForward(QDir(docs).filePath("otro.xml"), htemp, ForwardOptions{false, "ventana"});
    RestoreBackup(htemp, QString(), "ventana");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowChecksTheDocument,
    ::testing::Values(
        CheckCase{"the_same_document", {}, "centro.xml", {}, {}, false, true},
        CheckCase{"another_document_cancelled", {}, "otro.xml", {}, {}, true, false},
        CheckCase{"another_document_continued", {}, "otro.xml", {}, {true}, true, true},
        CheckCase{"no_record", {}, "otro.xml", RemoveRecord, {}, false, true},
        CheckCase{"after_a_restore_the_restored_document", {}, "centro.xml", ExportOtherThenRestore, {}, false, true},
        CheckCase{"after_a_restore_another_document", {}, "otro.xml", ExportOtherThenRestore, {}, true, false},
        CheckCase{"command_line_cancelled", {"importar", "x"}, "otro.xml", {}, {false}, true, false},
        CheckCase{"command_line_continued", {"importar", "x"}, "otro.xml", {}, {true}, true, true},
        CheckCase{"command_line_the_same_document", {"importar", "x"}, "centro.xml", {}, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// "Copias de seguridad…" stands on the bottom panel where nothing else does,
// in interactive mode; in command-line mode it is not there.
struct ButtonCase {
    const char* name;
    QStringList parameters;
    bool shown;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class BackupsButton : public test::WindowFixture, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(BackupsButton, StandsOnTheBottomPanelInInteractiveModeOnly) {
    const ButtonCase& c = GetParam();
    auto form = MakeWindow(c.parameters);
    QPushButton* button = form->BCopias;
    ASSERT_NE(button, form->findChild<QPushButton*>("BClose"));
    ASSERT_EQ(button, form->findChild<QPushButton*>("BCopias"));
    EXPECT_EQ(button->isHidden(), !c.shown);
    EXPECT_EQ(button->parentWidget(), form->Draw3D1);
    EXPECT_EQ(button->text(), QString::fromUtf8("&Copias de seguridad…"));
    // In line with "Salir", as far right of it as it is of "F1 Ayuda", its
    // caption whole, inside the panel, clear of every other component.
    const QRect g = button->geometry();
    EXPECT_EQ(g.top(), 32);
    EXPECT_EQ(g.height(), 25);
    EXPECT_GE(g.width(), std::max(129, button->sizeHint().width()));
    EXPECT_TRUE(g.left() == 478 || g.right() == 633 - 8 - 1) << g.left();
    EXPECT_TRUE(form->Draw3D1->rect().contains(g));
    for (QWidget* other : {static_cast<QWidget*>(form->Button1), static_cast<QWidget*>(form->BClose),
                           static_cast<QWidget*>(form->Label1)})
        EXPECT_FALSE(g.intersects(other->geometry())) << other->objectName().toStdString();
    if (!c.shown) return;
    form->show();
    EXPECT_EQ(form->childAt(button->mapTo(form.get(), button->rect().center())), button);
    // It opens the backups of the window's working directory.
    QString shownFolder;
    dialogs_.onBackups = [&](BackupsDialog& d) { shownFolder = d.LabelCopias->text(); };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialogs_.log, QStringList{"backups"});
    EXPECT_TRUE(shownFolder.contains(QDir::toNativeSeparators(htemp_.path()))) << shownFolder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, BackupsButton,
                         ::testing::Values(ButtonCase{"interactive", {}, true},
                                           ButtonCase{"one_parameter", {"exportar"}, true},
                                           ButtonCase{"three_parameters", {"importar", "x", "y"}, true},
                                           ButtonCase{"exportar", {"exportar", "x"}, false},
                                           ButtonCase{"importar", {"IMPORTAR", "x"}, false},
                                           ButtonCase{"other_word", {"otra", "x"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace puente
