#pragma once
// Reads the string table (RT_STRING resources) of a Windows resource library, PE32 or PE32+,
// without loading it. The file is untrusted: every offset is checked, the walk is bounded, and a
// damaged file is reported as unreadable rather than partly believed.
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

namespace qd::winres {

class StringTable {
public:
    // Russian first; otherwise, per block, the first language the library holds.
    static constexpr int PreferredLanguage = 1049;
    // Files bigger than this are not language libraries.
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;

    // nullopt when the file cannot be read or is not a resource library with a readable
    // resource section.
    static std::optional<StringTable> load(const QString &path);
    static std::optional<StringTable> parse(QByteArrayView image);

    // The text of an id; nullopt when the library lacks it or holds it empty.
    std::optional<QString> text(int id) const;
    qsizetype size() const { return m_texts.size(); }

private:
    QHash<int, QString> m_texts;
};

} // namespace qd::winres
