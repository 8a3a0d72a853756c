// Reasons for failed file operations reach the person in Spanish where they
// are ones a person can act on, and as the system words them otherwise.
#include "platform/AtomicFile.h"
#include "platform/SystemErrors.h"

#include "QtPrint.h"
#include "support/Privileges.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <functional>
#include <system_error>
#include <vector>

namespace puente {
namespace {

struct FileErrorCase {
    const char* name;
    // Makes the failure in `dir`; returns the reason the file device gives.
    std::function<QString(const QDir& dir)> fail;
    QString reason;
    bool bypassedByRoot = false;
};

void PrintTo(const FileErrorCase& c, std::ostream* os) { *os << c.name; }

class FileErrorTextTest : public ::testing::TestWithParam<FileErrorCase> {};

TEST_P(FileErrorTextTest, GivesTheReason) {
    const FileErrorCase& c = GetParam();
    if (c.bypassedByRoot && test::RootPassesFilePermissions()) GTEST_SKIP() << "root is not refused by file permissions";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(c.fail(QDir(dir.path())), c.reason);
}

const std::vector<FileErrorCase> kFileErrorCases = {
    {"missing_file",
     [](const QDir& dir) {
         QFile file(dir.filePath("no-esta.xml"));
         EXPECT_FALSE(file.open(QIODevice::ReadOnly));
         return FileErrorText(file);
     },
     "no existe el archivo o el directorio"},
    {"save_into_missing_folder",
     [](const QDir& dir) {
         QSaveFile file(dir.filePath("falta/Horalis.ini"));
         EXPECT_FALSE(file.open(QIODevice::WriteOnly));
         return FileErrorText(file);
     },
     "no existe el archivo o el directorio"},
#ifndef _WIN32  // a file mode and symbolic links, as POSIX systems have them
    {"save_over_read_only_file",
     [](const QDir& dir) {
         const QString path = dir.filePath("Horalis.ini");
         QFile plain(path);
         EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
         plain.close();
         EXPECT_TRUE(plain.setPermissions(QFileDevice::ReadOwner));
         QSaveFile file(path);
         EXPECT_FALSE(file.open(QIODevice::WriteOnly));
         return FileErrorText(file);
     },
     "permiso denegado", true},
    {"loop_of_links_keeps_system_words",
     [](const QDir& dir) {
         const QString a = dir.filePath("a"), b = dir.filePath("b");
         EXPECT_TRUE(QFile::link(a, b));
         EXPECT_TRUE(QFile::link(b, a));
         QFile file(a);
         EXPECT_FALSE(file.open(QIODevice::ReadOnly));
         return FileErrorText(file);
     },
     "Too many levels of symbolic links"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Failures, FileErrorTextTest, ::testing::ValuesIn(kFileErrorCases));

TEST(WriteFileAtomicallyTest, ReasonIsSpanish) {
    QTemporaryDir dir;
    QString reason;
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("falta/resultado.xml"), "x", &reason));
    EXPECT_EQ(reason, QString("no existe el archivo o el directorio"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("falta")));
}

// An error of the standard library is worded by its category: a C error
// code (what std::filesystem reports, MinGW's on Windows too) is never read
// as a Windows error code of the same number ("Not ready." for EISDIR).
struct ErrorCodeCase {
    const char* name;
    std::error_code code;
    const char* words;
};

class ErrorCodeTextTest : public ::testing::TestWithParam<ErrorCodeCase> {};

TEST_P(ErrorCodeTextTest, WordsTheCodeByItsCategory) {
    EXPECT_EQ(ErrorCodeText(GetParam().code), QString::fromUtf8(GetParam().words));
}

INSTANTIATE_TEST_SUITE_P(
    Categories, ErrorCodeTextTest,
    ::testing::Values(
        ErrorCodeCase{"generic_is_a_directory", std::make_error_code(std::errc::is_a_directory), "es un directorio"},
        ErrorCodeCase{"generic_disk_full", std::make_error_code(std::errc::no_space_on_device),
                      "no queda espacio en el disco"},
        ErrorCodeCase{"generic_permission", std::make_error_code(std::errc::permission_denied), "permiso denegado"},
#ifdef _WIN32
        ErrorCodeCase{"system_disk_full", std::error_code(ERROR_DISK_FULL, std::system_category()),
                      "no queda espacio en el disco"},
        ErrorCodeCase{"system_access_denied", std::error_code(ERROR_ACCESS_DENIED, std::system_category()),
                      "permiso denegado"}
#else
        ErrorCodeCase{"system_disk_full", std::error_code(ENOSPC, std::system_category()),
                      "no queda espacio en el disco"}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace puente
