#pragma once
// Reads the string table (RT_STRING resources) of a Windows resource library, PE32 or PE32+,
// without loading it. The file is untrusted: every offset is checked, the walk is bounded, and a
// damaged file is reported as unreadable rather than partly believed.
#include <QByteArrayView>
#include <QHash>
#include <QMap>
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

// Writes a resource-only library (PE32) whose string table holds `texts` in one language (a
// LANGID such as 1033), as the programs' translation libraries are. Empty texts are left out, so
// that the built-in ones serve. nullopt for an id or a language outside 0..65535 or a text of
// more than 65535 UTF-16 units.
std::optional<QByteArray> writeStringLibrary(const QMap<int, QString> &texts, int languageId);

} // namespace qd::winres
