// Saving: the bytes written, what stays outside the root, and failed saves
// that leave the earlier file as it was. (A full disk and a read-only folder:
// DocumentFilePosix_test.cpp.)
#include "ExchangeTestSupport.h"

#include "common/Error.h"
#include "exchange/Document.h"
#include "text/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace puente {
namespace {

// One timetable entry as rebuild writes it. Each text field goes through QString::fromUtf8, so
// multibyte literals such as the group codes reach the document as characters. dia is set as a
// number, not as text.
struct Lesson {
    const char* casig;
    const char* cgrupo;
    const char* cprofe;
    const char* caula;
    const char* cactiv;
    qint64 dia;
    const char* hora;
};

// The result document's steps as the return run takes them: read the old
// root, remove it, append a new one with solucion_horario and its entries.
void rebuild(Document& doc, const QList<Lesson>& lessons) {
    // The four attributes are read and trimmed before the old root is removed, because afterwards
    // /centro selects nothing to read them from. A missing attribute becomes an empty string
    // through value_or.
    const Element old = doc.selectSingleNode("/centro");
    const QString codigo = TrimSpaces(old.attribute("codigo_interno").value_or(""));
    const QString nombre = TrimSpaces(old.attribute("nombre").value_or(""));
    const QString curso = TrimSpaces(old.attribute("curso").value_or(""));
    const QString version = TrimSpaces(old.attribute("version").value_or(""));
    // After this removal only what stood outside the old root is left. The new root is appended
    // after all of it, which is why the test expects the comment that once followed the old root
    // to come before the new one.
    doc.removeChild(doc.documentElement().selectSingleNode("/centro"));

    Element centro = doc.createElement("centro");
    centro.setAttribute("codigo_interno", codigo);
    centro.setAttribute("nombre", nombre);
    centro.setAttribute("curso", curso);
    // A fixed export stamp, so the expected text in kResultHead can match byte for byte.
    centro.setAttribute("fecha_exportacion", QString("01/09/2025 8:30:00"));
    centro.setAttribute("version", version);
    doc.appendChild(centro);
    // The new root is reached through a fresh lookup by path, not through the centro handle. That
    // lookup only works if the element appended just before is already findable as /centro.
    doc.selectSingleNode("/centro").appendChild(doc.createElement("solucion_horario"));
    Element solucion = doc.selectSingleNode("/centro/solucion_horario");
    for (const Lesson& l : lessons) {
        Element d = doc.createElement("dsolucion");
        d.setAttribute("casig", QString::fromUtf8(l.casig));
        d.setAttribute("cgrupo", QString::fromUtf8(l.cgrupo));
        d.setAttribute("cprofe", QString::fromUtf8(l.cprofe));
        d.setAttribute("caula", QString::fromUtf8(l.caula));
        d.setAttribute("cactiv", QString::fromUtf8(l.cactiv));
        d.setAttribute("dia", l.dia);
        d.setAttribute("hora", QString::fromUtf8(l.hora));
        solucion.appendChild(d);
    }
}

// The expected bytes up to the end of the new root's start tag. The test appends the body and
// converts the whole with toLatin1, so Ñ and ú become one byte each, as the declared ISO-8859-1
// encoding writes them.
const QString kResultHead = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<!-- Exportado por ZELTA -->\n"
    "<?zelta-origen version=\"2\"?>\n"
    "<!-- Fin del documento -->\n"
    "<centro codigo_interno=\"4100\" nombre=\"IES Ñandú\" curso=\"2024\" "
    "fecha_exportacion=\"01/09/2025 8:30:00\" version=\"1.0\">\n");

// A named set of entries and the text expected after kResultHead for them.
struct ResultCase {
    const char* name;
    QList<Lesson> lessons;
    QString body;  // what follows the new root's start tag
};

// gtest uses PrintTo to show a parameter in failure messages and test listings. Printing only the
// name keeps both short.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultDocumentTest : public ::testing::TestWithParam<ResultCase> {};

// The comment that followed the old root now stands before the new root;
// the declaration, the first comment and the processing instruction stay.
TEST_P(ResultDocumentTest, WritesTheNewRootAfterWhatStoodOutsideTheOld) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("ResultadoHoraliscentro.xml");
    // Bytes already at the path give the save an existing file to replace. The later listing of
    // the folder checks that nothing else, such as a temporary or backup file, is left beside it.
    ASSERT_TRUE(writeBytes(path, "un resultado anterior"));

    Document doc;
    ASSERT_TRUE(doc.load(fixture("centro.xml")).ok());
    rebuild(doc, GetParam().lessons);
    // The return value is not checked here. The byte comparisons that follow stand for the save
    // having worked.
    doc.save(path);

    const QByteArray expected = (kResultHead + GetParam().body).toLatin1();
    EXPECT_EQ(readBytes(path), expected);
    // The file and toBytes must hold the same bytes, so the saved file and the in-memory
    // serialisation cannot drift apart.
    EXPECT_EQ(doc.toBytes(), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ResultadoHoraliscentro.xml"});
}

// no_entries expects an empty solucion_horario written as a self-closing tag. In two_entries, the
// empty caula and cactiv are still written as empty attributes, A&B is escaped to A&amp;B, and dia
// 3 and 5 come out as plain digits.
INSTANTIATE_TEST_SUITE_P(
    Entries, ResultDocumentTest,
    ::testing::Values(ResultCase{"no_entries", {}, "  <solucion_horario/>\n</centro>\n"},
                      ResultCase{
                          "two_entries",
                          {{"M1", "1ºA", "P1", "", "T1", 3, "2"}, {"M2", "2ºB", "P1", "A&B", "", 5, "6"}},
                          QStringLiteral("  <solucion_horario>\n"
                                         "    <dsolucion casig=\"M1\" cgrupo=\"1ºA\" cprofe=\"P1\" caula=\"\" "
                                         "cactiv=\"T1\" dia=\"3\" hora=\"2\"/>\n"
                                         "    <dsolucion casig=\"M2\" cgrupo=\"2ºB\" cprofe=\"P1\" caula=\"A&amp;B\" "
                                         "cactiv=\"\" dia=\"5\" hora=\"6\"/>\n"
                                         "  </solucion_horario>\n"
                                         "</centro>\n")}));

// ---------------------------------------------------------------------------
// Layout of loaded content

struct LayoutCase {
    const char* name;
    // Fed to loadFromBytes; saved is what toBytes must then give back.
    QByteArray loaded;
    QByteArray saved;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// A round trip through memory only, with no file involved.
TEST_P(LayoutTest, WritesLoadedContentAsItWas) {
    Document doc;
    ASSERT_TRUE(doc.loadFromBytes(GetParam().loaded).ok());
    EXPECT_EQ(doc.toBytes(), GetParam().saved);
}

// Tabs, a blank line between siblings, a comment indented by two spaces and an empty element
// written with an end tag. Only that last element is expected to change.
const QByteArray kIndented =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<centro a=\"1\">\n"
    "\t<materias>\n"
    "\t\t<dmaterias codigo=\"M1\"/>\n"
    "\n"
    "\t\t<dmaterias codigo=\"M2\"></dmaterias>\n"
    "\t</materias>\n"
    "  <!-- nota -->\n"
    "</centro>\n";

// A declaration with standalone and a DOCTYPE come back unchanged. Input with no declaration gains
// a UTF-8 one and a final newline, while mixed text and CDATA keep their layout. Single quotes
// become double ones, with inner double quotes escaped as &quot;, and CRLF line ends become LF.
INSTANTIATE_TEST_SUITE_P(
    Documents, LayoutTest,
    ::testing::Values(
        LayoutCase{"indented_by_tabs", kIndented,
                   // An empty element written with an end tag comes back short.
                   QByteArray(kIndented).replace("\"M2\"></dmaterias>", "\"M2\"/>")},
        LayoutCase{"standalone_and_doctype",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE centro>\n<centro/>\n",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE centro>\n<centro/>\n"},
        LayoutCase{"mixed_text_and_cdata",
                   "<centro>\n<nota>texto <b>negrita</b> y <![CDATA[<crudo>]]></nota>\n</centro>",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<centro>\n<nota>texto <b>negrita</b> y <![CDATA[<crudo>]]></nota>\n</centro>\n"},
        LayoutCase{
            "single_quotes_and_crlf", "<?xml version='1.0'?>\r\n<centro nombre='a \"b\"'>\r\n<x/>\r\n</centro>\r\n",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<centro nombre=\"a &quot;b&quot;\">\n<x/>\n</centro>\n"},
        // Element-only content without any line break gets indented.
        LayoutCase{"compact_gets_indented", "<centro><materias><dmaterias codigo=\"M1\"/></materias></centro>",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<centro>\n  <materias>\n    <dmaterias codigo=\"M1\"/>\n  </materias>\n</centro>\n"}));

// ---------------------------------------------------------------------------
// Failed saves

TEST(SaveFailureTest, PathIsAFolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("centro.xml");
    // A folder, not a file, stands at the target path, with a file inside it. The failed save must
    // leave the folder, its file and the outer listing exactly as they were.
    ASSERT_TRUE(QDir(dir.path()).mkdir("centro.xml"));
    ASSERT_TRUE(writeBytes(path + "/dentro.txt", "sigue aqui"));
    Document doc;
    ASSERT_TRUE(doc.loadFromBytes("<centro/>").ok());

    // errorMessageOf gives "(no error)" when nothing is thrown, so this comparison also fails if
    // save returns normally.
    EXPECT_EQ(errorMessageOf([&] { doc.save(path); }), failedSave(path, "Filename refers to a directory"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(readBytes(path + "/dentro.txt"), "sigue aqui");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"centro.xml"});
}

TEST(SaveFailureTest, FolderDoesNotExist) {
    QTemporaryDir dir;
    // The parent folder is never created, and the save must not create it. isEmpty checks that no
    // folder and no leftover file appear.
    const QString path = dir.filePath("no-existe/centro.xml");
    Document doc;
    ASSERT_TRUE(doc.loadFromBytes("<centro/>").ok());
    EXPECT_EQ(errorMessageOf([&] { doc.save(path); }), failedSave(path, "no existe el archivo o el directorio"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(SaveFailureTest, DocumentWithoutRoot) {
    QTemporaryDir dir;
    const QString path = dir.filePath("centro.xml");
    ASSERT_TRUE(writeBytes(path, "anterior"));
    Document doc;
    ASSERT_TRUE(doc.loadFromBytes("<!-- antes --><centro/>").ok());
    // The only child left after this is the comment before the old root, so the document has no
    // root element to write.
    doc.removeChild(doc.documentElement());
    EXPECT_EQ(errorMessageOf([&] { doc.save(path); }), failedSave(path, "no tiene elemento raíz"));
    // A refused save must leave the earlier file's bytes untouched.
    EXPECT_EQ(readBytes(path), "anterior");
}

}  // namespace
}  // namespace puente
