// The recursive search for test files: order, the passed-over folders and files, letter case,
// and links that loop.
#include "viewer/cFindFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The search tests lay out a small tree in a temporary folder, run DoFileSystemSearch on it and
// compare the result as paths relative to that folder.
class TestViewerSearch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void order_data();
    void order();
    void symlinkLoopEndsOnce();
    void cancelledSearchStops();
    void stripNulls();

private:
    // Makes the missing parent folders first, because opening a file for writing does not create
    // them.
    void touch(const QString &relative) {
        const QString p = m_dir->filePath(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Keeps the order of the found list, so a comparison checks the order of the search as well as
    // its contents.
    QStringList relative(const QStringList &found) const {
        QStringList out;
        for (const QString &f : found)
            out << QDir(m_dir->path()).relativeFilePath(f);
        return out;
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestViewerSearch::init() {
    // QtTest calls init before each data row too. Assigning the new folder deletes the previous
    // one with its files, so no row sees another's tree.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestViewerSearch::order_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("found");
    // B is finished, down to B/D, before C begins, and x.tst comes first though it is created
    // third.
    QTest::newRow("own entries before subfolders")
        << QStringList{"A/B/y.tst", "A/C/z.tst", "A/x.tst", "A/B/D/w.tst"} << "A"
        << QStringList{"A/x.tst", "A/B/y.tst", "A/B/D/w.tst", "A/C/z.tst"};
    QTest::newRow("trailing slash gives the same list")
        << QStringList{"A/B/y.tst", "A/x.tst"} << "A/" << QStringList{"A/x.tst", "A/B/y.tst"};
    QTest::newRow("pattern ignores letter case")
        << QStringList{"A/one.TST", "A/two.Tst", "A/three.tsx", "A/four.tst.bak"} << "A"
        << QStringList{"A/one.TST", "A/two.Tst"};
    // The match is on part of the name and minds letter case: NotProcessedYet is passed over,
    // processed is entered.
    QTest::newRow("Processed folders are not entered, in any position of the name")
        << QStringList{"A/Processed/a.tst", "A/NotProcessedYet/b.tst", "A/processed/c.tst"} << "A"
        << QStringList{"A/processed/c.tst"};
    // The name sub does not hold the word itself; it is the folder above that keeps it out, while
    // the start folder still lists a.tst.
    QTest::newRow("start inside Processed lists only its own files")
        << QStringList{"Processed/a.tst", "Processed/sub/b.tst"} << "Processed"
        << QStringList{"Processed/a.tst"};
    QTest::newRow("SYSTEM FILES anywhere on the path passes a file over")
        << QStringList{"A/SYSTEM FILES/a.tst", "A/System Files/b.tst", "A/SYSTEM FILES/deep/c.tst"}
        << "A" << QStringList{"A/System Files/b.tst"};
    QTest::newRow("a folder named like a test is searched, not listed")
        << QStringList{"A/old.tst/inner.tst"} << "A" << QStringList{"A/old.tst/inner.tst"};
    QTest::newRow("missing start") << QStringList{} << "nowhere" << QStringList{};
}

void TestViewerSearch::order() {
    QFETCH(QStringList, files);
    QFETCH(QString, start);
    for (const QString &f : files)
        touch(f);
    viewer::cFindFiles finder;
    const QStringList found =
        finder.DoFileSystemSearch(m_dir->filePath(start), QStringLiteral("*.tst"));
    QTEST(relative(found), "found");
}

void TestViewerSearch::symlinkLoopEndsOnce() {
    touch("A/x.tst");
    touch("A/B/y.tst");
    // Link targets are relative to the folder holding the link: A/B/up leads back to A, and A/self
    // is A. Following either blindly would list x.tst again under a longer path.
    QVERIFY(::symlink("..", QFile::encodeName(m_dir->filePath("A/B/up")).constData()) == 0);
    QVERIFY(::symlink(".", QFile::encodeName(m_dir->filePath("A/self")).constData()) == 0);
    viewer::cFindFiles finder;
    const QStringList found = finder.DoFileSystemSearch(m_dir->filePath("A"), "*.tst");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(relative(found), (QStringList{"A/x.tst", "A/B/y.tst"}));
}

void TestViewerSearch::cancelledSearchStops() {
    touch("A/x.tst");
    touch("A/B/y.tst");
    // Raised before the search starts, so not even A/x.tst at the top may be listed.
    std::atomic<bool> cancel{true};
    viewer::cFindFiles finder;
    finder.setCancelFlag(&cancel);
    QVERIFY(finder.DoFileSystemSearch(m_dir->filePath("A"), "*.tst").isEmpty());
}

void TestViewerSearch::stripNulls() {
    // StripNulls both returns the cut text and cuts its argument in place: of these 13 characters,
    // 8 remain in s.
    QString s = QStringLiteral("name.tst") + QChar(0) + QStringLiteral("junk");
    QCOMPARE(viewer::cFindFiles::StripNulls(s), QStringLiteral("name.tst"));
    QCOMPARE(s, QStringLiteral("name.tst"));
    QString plain = QStringLiteral("plain");
    QCOMPARE(viewer::cFindFiles::StripNulls(plain), QStringLiteral("plain"));
}

QTEST_GUILESS_MAIN(TestViewerSearch)
#include "tst_viewer_search.moc"
