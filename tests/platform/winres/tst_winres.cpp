/*
 * Checks the reader and the writer of string tables held in Windows resource libraries. The reader
 * is given fixture libraries, the same files cut short or altered, and small images put together
 * byte by byte with put16, put32, addDirectory and makePe; damaged input may be refused, but must
 * not crash, invent texts or take too long. The writer's images go back through
 * StringTable::parse, so a round trip tests both sides against each other.
 */
#include "platform/winres/winres.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

using qd::winres::StringTable;

namespace {

QByteArray fixture(const char *name) {
    QFile f(QStringLiteral(QD_TEST_DATA "/language/") + QLatin1String(name));
    // Ends the whole run. An empty array in its place would be refused by the parser and let the
    // tests for damaged input pass without testing anything.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Stores the low byte first, as PE files do: 0x14c becomes 4c 01. The array must already reach
// past the position.
void put16(QByteArray &b, int at, quint16 v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}
void put32(QByteArray &b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// A minimal PE32 image whose only section is the given resource section (at address 0x1000).
QByteArray makePe(const QByteArray &rsrc) {
    QByteArray pe(0x200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    // The field at 0x3c holds the offset of the PE signature; the file header follows 4 bytes
    // after that, at 0x44.
    put32(pe, 0x3c, 0x40);
    pe.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const int coff = 0x44;
    put16(pe, coff, 0x14c);
    put16(pe, coff + 2, 1);
    // The size of the optional header: 96 bytes of fields and 16 directory entries of 8 bytes, 224
    // in all. It places the section table at opt + 224.
    put16(pe, coff + 16, 224);
    const int opt = coff + 20;
    put16(pe, opt, 0x10b);
    put32(pe, opt + 92, 16);
    // Entry 2 of the data directories is the one for resources. It holds an address and a size,
    // not a file offset; the section header maps the address to the file.
    put32(pe, opt + 96 + 2 * 8, 0x1000);
    put32(pe, opt + 96 + 2 * 8 + 4, quint32(rsrc.size()));
    const int sec = opt + 224;
    pe.replace(sec, 6, ".rsrc\0");
    put32(pe, sec + 8, quint32(rsrc.size()));
    put32(pe, sec + 12, 0x1000);
    put32(pe, sec + 16, quint32(rsrc.size()));
    put32(pe, sec + 20, 0x200);
    return pe + rsrc;
}

// Resource directory header with `ids` numbered entries; returns the offset of the first entry.
int addDirectory(QByteArray &r, int at, int ids) {
    // Grows the array when needed and never shrinks it, so directories can be added in any order.
    // One entry at offset 0 takes 16 + 8 = 24 bytes, so the next directory can start at 0x18.
    if (r.size() < at + 16 + ids * 8)
        r.resize(at + 16 + ids * 8, '\0');
    // The count is a 16-bit field, so 65535 entries are the most one directory can announce.
    put16(r, at + 14, quint16(ids));
    return at + 16;
}

} // namespace

class TestWinres : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void damagedInput_data();
    void damagedInput();
    void everyTruncation_data();
    void everyTruncation();
    void randomMutations();
    void selfReferencingDirectories();
    void entryFloodStaysBounded();
    void writerRoundTrip();
    void writerRefuses_data();
    void writerRefuses();
};

// Strings are stored in blocks of 16: id n sits in block n / 16 + 1, at place n % 16. So 101 and
// 102 share block 7, where 102 is an empty place, while 1300 belongs to block 82, which the
// library does not have.
void TestWinres::texts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected"); // "<absent>" when the library lacks it
    const QString absent = QStringLiteral("<absent>");
    QTest::newRow("PE32+ plain") << "English.dll" << 101 << "Admin panel";
    QTest::newRow("PE32+ placeholders") << "English.dll" << 204 << "Result |1 of |2";
    QTest::newRow("PE32+ other block") << "English.dll" << 1000 << "Identification";
    QTest::newRow("PE32+ beyond the code page")
        << "English.dll" << 1002 << QString::fromUtf8("Straße € 中");
    // 28 times 10 characters give 280.
    QTest::newRow("PE32+ longer than 259")
        << "English.dll" << 1100 << QString("0123456789").repeated(28);
    QTest::newRow("PE32+ neighbour in block") << "English.dll" << 102 << absent;
    QTest::newRow("PE32+ block absent") << "English.dll" << 1300 << absent;
    QTest::newRow("PE32 Russian preferred")
        << "Mixed.dll" << 204 << QString::fromUtf8("Результат |1 / |2 (ru)");
    // The whole block comes from one language, as the system loader picks it.
    QTest::newRow("PE32 other language of chosen block") << "Mixed.dll" << 205 << absent;
    // Id 1000 is in block 63 and 204 in block 13; the language is chosen for each block on its
    // own.
    QTest::newRow("PE32 first language when no Russian") << "Mixed.dll" << 1000 << "Anmeldung";
}

void TestWinres::texts() {
    QFETCH(QString, file);
    QFETCH(int, id);
    QFETCH(QString, expected);
    const auto table = StringTable::load(QStringLiteral(QD_TEST_DATA "/language/") + file);
    QVERIFY(table);
    const auto text = table->text(id);
    // An absent text is an empty optional, not an empty string. If a text turns up after all, the
    // failure message shows it.
    if (expected == QLatin1String("<absent>"))
        QVERIFY2(!text, qPrintable(text.value_or(QString())));
    else
        QCOMPARE(text.value_or(QStringLiteral("<absent>")), expected);
}

void TestWinres::damagedInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray noMagic = fixture("English.dll");
    noMagic[0] = 'X';
    QByteArray badPeOffset = fixture("English.dll");
    // Close to the largest signed 32-bit number, so adding even a small header offset to it in an
    // int would overflow.
    put32(badPeOffset, 0x3c, 0x7fffffff);
    QByteArray noResourceDir = fixture("Mixed.dll");
    QByteArray random(4096, '\0');
    // The fixed seed gives the same bytes in every run.
    QRandomGenerator gen(7);
    for (char &c : random)
        c = char(gen.bounded(256));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("just MZ") << QByteArray("MZ");
    QTest::newRow("no MZ") << noMagic;
    QTest::newRow("PE offset past the end") << badPeOffset;
    QTest::newRow("random bytes") << random;
    QTest::newRow("text file") << fixture("English.rc");
    QTest::newRow("resource section outside the file") << makePe(QByteArray()).left(0x200);
}

void TestWinres::damagedInput() {
    QFETCH(QByteArray, bytes);
    // Damaged input gives no table at all, which differs from the valid library without texts in
    // writerRoundTrip, whose table has size 0.
    QVERIFY(!StringTable::parse(bytes));
}

void TestWinres::everyTruncation_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("PE32+") << "English.dll";
    QTest::newRow("PE32") << "Mixed.dll";
}

// A cut file may still hold whole blocks, but never yields a text the full file lacks.
void TestWinres::everyTruncation() {
    QFETCH(QString, file);
    const QByteArray full = fixture(file.toLatin1().constData());
    const auto whole = StringTable::parse(full);
    QVERIFY(whole);
    for (qsizetype len = 0; len < full.size(); ++len) {
        const QByteArray cut = full.left(len); // own buffer, so ASan sees reads past it
        const auto table = StringTable::parse(cut);
        if (!table)
            continue;
        // Reaches past the highest id in texts_data, 1300.
        for (int id = 0; id < 2000; ++id) {
            if (const auto t = table->text(id))
                QCOMPARE(*t, whole->text(id).value_or(QString()));
        }
    }
}

void TestWinres::randomMutations() {
    // A fixed seed makes a failing round repeatable.
    QRandomGenerator gen(12345);
    for (const char *name : {"English.dll", "Mixed.dll"}) {
        const QByteArray full = fixture(name);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = full;
            // Changes 1 to 8 bytes, since bounded(8) gives 0 to 7. The same position may be drawn
            // twice.
            const int flips = 1 + int(gen.bounded(8));
            for (int i = 0; i < flips; ++i)
                bytes[int(gen.bounded(int(bytes.size())))] = char(gen.bounded(256));
            const auto table = StringTable::parse(bytes);
            // Refusing the bytes or reading a table are both fine. Ids have 16 bits, so a table
            // cannot hold more than 65536 texts, however the counts were altered.
            if (table)
                QVERIFY(table->size() <= 65536);
        }
    }
}

// Directory offsets that lead back to the root must not be followed round and round.
void TestWinres::selfReferencingDirectories() {
    QByteArray r;
    const int e = addDirectory(r, 0, 1);
    put32(r, e, 6);
    // The high bit marks a subdirectory and the other bits give its offset from the start of the
    // section: 0 here, and 0x18 in the next test.
    put32(r, e + 4, 0x80000000u); // RT_STRING "subdirectory" is the root itself
    QVERIFY(!StringTable::parse(makePe(r)));
}

// Thousands of blocks sharing one language directory of 65535 entries: bounded work.
void TestWinres::entryFloodStaysBounded() {
    QByteArray r;
    int e = addDirectory(r, 0, 1);
    put32(r, e, 6);
    put32(r, e + 4, 0x80000000u | 0x18);
    // 4096 blocks of 16 strings cover all 65536 ids.
    const int blocks = 4096;
    e = addDirectory(r, 0x18, blocks);
    const int langDir = 0x18 + 16 + blocks * 8;
    for (int i = 0; i < blocks; ++i) {
        put32(r, e + i * 8, quint32(i + 1));
        // Each block entry leads to the same language directory. Walking it anew for every block
        // would mean 4096 * 65535, about 268 million entries.
        put32(r, e + i * 8 + 4, 0x80000000u | quint32(langDir));
    }
    const int langs = 65535;
    e = addDirectory(r, langDir, langs);
    const int dataEntry = langDir + 16 + langs * 8;
    for (int i = 0; i < langs; ++i) {
        put32(r, e + i * 8, 1033);
        put32(r, e + i * 8 + 4, quint32(dataEntry));
    }
    const int block = dataEntry + 16;
    // A string is a 16-bit length followed by its characters, so 32 zero bytes are 16 lengths of
    // 0.
    r.resize(block + 32, '\0'); // 16 empty strings
    // A data entry holds an address rather than an offset in the section, hence the section's
    // address 0x1000 is added.
    put32(r, dataEntry, 0x1000 + quint32(block));
    put32(r, dataEntry + 4, 32);
    QElapsedTimer timer;
    timer.start();
    // The result is dropped: only the time counts here, not whether a table comes out.
    StringTable::parse(makePe(r));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

// What the writer makes, the reader reads back: every block edge, long and non-Latin texts; an
// empty text is left out so that the built-in one serves.
void TestWinres::writerRoundTrip() {
    QMap<int, QString> texts;
    texts[0] = "zero";
    // Ids 0 to 15 fill the first block, so 15 and 16 lie on either side of a block edge.
    texts[15] = "end of the first block";
    texts[16] = "start of the second";
    texts[204] = "Result |1 of |2\r\n";
    texts[205] = QString();
    texts[1002] = QString::fromUtf8("Straße € 中 Пример");
    texts[60] = QString(5000, u'x');
    texts[65535] = "last id";
    const std::optional<QByteArray> image = qd::winres::writeStringLibrary(texts, 1033);
    QVERIFY(image);
    // Sections in a PE file are aligned to 0x200 bytes, so the image has to end on such a border.
    QCOMPARE(image->size() % 0x200, 0);
    const auto table = qd::winres::StringTable::parse(*image);
    QVERIFY(table);
    // One less than the map holds, because the empty text of id 205 is not written.
    QCOMPARE(table->size(), texts.size() - 1);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (it.value().isEmpty())
            QVERIFY(!table->text(it.key()));
        else
            QCOMPARE(table->text(it.key()).value_or("<missing>"), it.value());
    }
    // Shares its block with 0 and 15, so its place exists in the file with length 0 and must read
    // as absent.
    QVERIFY(!table->text(1));
    // No texts at all is still a library.
    const auto empty = qd::winres::writeStringLibrary({}, 1033);
    QVERIFY(empty);
    QVERIFY(qd::winres::StringTable::parse(*empty));
    QCOMPARE(qd::winres::StringTable::parse(*empty)->size(), 0);
}

// Each row breaks a single limit and keeps the other values valid, so a refusal can be traced to
// that limit. The largest value a 16-bit field can hold is 65535, which rules out an id or a
// length of 65536 and a language of 70000.
void TestWinres::writerRefuses_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("language");
    QTest::newRow("negative id") << -1 << 1 << 1033;
    QTest::newRow("id past 16 bits") << 65536 << 1 << 1033;
    QTest::newRow("text too long to count") << 5 << 65536 << 1033;
    QTest::newRow("language past 16 bits") << 5 << 1 << 70000;
}

void TestWinres::writerRefuses() {
    QFETCH(int, id);
    QFETCH(int, length);
    QFETCH(int, language);
    QMap<int, QString> texts{{id, QString(length, u'a')}};
    QVERIFY(!qd::winres::writeStringLibrary(texts, language));
}

QTEST_GUILESS_MAIN(TestWinres)
#include "tst_winres.moc"
