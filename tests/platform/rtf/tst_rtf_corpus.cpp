#include <QTest>
class TestRtfCorpus : public QObject {
    Q_OBJECT
};
QTEST_MAIN(TestRtfCorpus)
#include "tst_rtf_corpus.moc"
