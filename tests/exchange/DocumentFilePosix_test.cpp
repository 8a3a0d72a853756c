// The document's file refused by what POSIX systems have: permissions that
// forbid reading it or writing its folder, and a file-size limit
// (RLIMIT_FSIZE, what `ulimit -f` sets) that makes writes fail as a full disk
// would. A failed save leaves the earlier file as it was.
#include "ExchangeTestSupport.h"

#include "common/Error.h"
#include "exchange/Document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace puente {
namespace {

TEST(LoadOutcomeTest, UnreadableWithoutPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not stop root from reading";
    QTemporaryDir dir;
    const QString path = dir.filePath("cerrado.xml");
    ASSERT_TRUE(writeBytes(path, "<centro/>"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    Document doc;
    const LoadResult r = doc.load(path);
    EXPECT_EQ(r.status, LoadResult::Status::Unreadable);
    EXPECT_EQ(r.message, "permiso denegado");
    EXPECT_TRUE(doc.isEmpty());
}

// The disk fills up while writing: a file-size limit makes every write past
// 64 bytes fail, as a full disk would.
TEST(SaveFailureTest, WriteFailsHalfwayAndLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("centro.xml");
    ASSERT_TRUE(writeBytes(path, "anterior"));
    Document doc;
    ASSERT_TRUE(doc.load(fixture("centro.xml")).ok());

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString message = errorMessageOf([&] { doc.save(path); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, failedSave(path, "el archivo supera el tamaño máximo permitido"));
    EXPECT_EQ(readBytes(path), "anterior");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"centro.xml"});
}

TEST(SaveFailureTest, ReadOnlyFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder does not stop root from writing";
    QTemporaryDir dir;
    const QString path = dir.filePath("centro.xml");
    ASSERT_TRUE(writeBytes(path, "anterior"));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Document doc;
    ASSERT_TRUE(doc.loadFromBytes("<centro/>").ok());
    const QString message = errorMessageOf([&] { doc.save(path); });
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(message, failedSave(path, "permiso denegado"));
    EXPECT_EQ(readBytes(path), "anterior");
}

}  // namespace
}  // namespace puente
