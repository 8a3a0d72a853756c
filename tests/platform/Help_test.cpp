/*
 * Tests of FindHelpFile, which searches a list of folders in order and returns the first file of
 * the asked name, matching any letter case, or an empty path when none is found or only a folder
 * of that name exists. Tests of XchmArguments, which builds the help viewer's command line for the
 * start page or a numbered context.
 */
#include "platform/Help.h"

#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace puente {
namespace {

class FindHelpFileTest : public ::testing::Test {
protected:
    static void Touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    // beside_ plays the folder of the executable and current_ the current directory, in that
    // search order.
    QTemporaryDir beside_, current_;
};

TEST_F(FindHelpFileTest, BesideTheExecutableComesFirst) {
    Touch(beside_.filePath("ZELTA.chm"));
    Touch(current_.filePath("ZELTA.chm"));
    EXPECT_EQ(FindHelpFile("ZELTA.chm", {beside_.path(), current_.path()}), beside_.filePath("ZELTA.chm"));
}

TEST_F(FindHelpFileTest, ThenTheCurrentDirectory) {
    Touch(current_.filePath("ZELTA.chm"));
    EXPECT_EQ(FindHelpFile("ZELTA.chm", {beside_.path(), current_.path()}), current_.filePath("ZELTA.chm"));
}

// The path found names that file (on Windows, whose names ignore letter
// case, it may be spelled as asked).
TEST_F(FindHelpFileTest, LetterCaseOfTheFileNameDoesNotMatter) {
    Touch(current_.filePath("zelta.CHM"));
    const QString found = FindHelpFile("ZELTA.chm", {beside_.path(), current_.path()});
    // QFileInfo equality compares the files, so the result passes whatever letter case it is
    // spelled in.
    EXPECT_TRUE(QFileInfo(found) == QFileInfo(current_.filePath("zelta.CHM"))) << found.toStdString();
}

TEST_F(FindHelpFileTest, AFolderOfThatNameIsNoHelpFile) {
    ASSERT_TRUE(QDir(beside_.path()).mkdir("ZELTA.chm"));
    EXPECT_EQ(FindHelpFile("ZELTA.chm", {beside_.path(), current_.path()}), "");
}

TEST_F(FindHelpFileTest, NoFileGivesAnEmptyPath) {
    Touch(beside_.filePath("ZELTA.hlp"));
    // An empty folder entry in the list, and a file with another extension, do not count as a
    // match.
    EXPECT_EQ(FindHelpFile("ZELTA.chm", {beside_.path(), QString(), current_.path()}), "");
}

TEST(HelpTest, XchmOpensTheStartPageOrAContext) {
    EXPECT_EQ(XchmArguments("/p/ZELTA.chm", kHelpStartPage), QStringList{"/p/ZELTA.chm"});
    // A context is passed as --contextid before the file; the start page passes only the file.
    EXPECT_EQ(XchmArguments("/p/ZELTA.chm", kMainWindowHelpContext), (QStringList{"--contextid=3", "/p/ZELTA.chm"}));
}

}  // namespace
}  // namespace puente
