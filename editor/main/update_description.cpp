/*
 * Turns the bytes of an update description into an UpdateInfo and compares the version in it with
 * a given one. parseUpdateDescription checks the size, decodes the bytes, loads the XML and lets
 * the info elements write one after another into a single result. A failure before the XML is
 * loaded returns with parsed still false and the version numbers at 0, so check that flag to tell
 * it from a real description. The server's address comes from the settings; the fetching is left
 * to the caller.
 */
#include "editor/main/update_description.h"

#include "platform/codepage/codepage.h"
#include "platform/settings/settings.h"
#include "platform/xml/xml.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace qd::editor {

using qd::xml::Node;

namespace {

// The whole trimmed text must be a number: " 12 " sets 12, "12a" changes nothing.
void readNumber(Node n, int &field) {
    bool ok = false;
    const int v = n.text().trimmed().toInt(&ok);
    if (ok)
        field = v;
}

// The child named after the language (case ignored).
Node languageChild(Node parent, const QString &language) {
    for (Node c : parent.childNodes())
        if (c.isElement() && c.nodeName().compare(language, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

// Walks depth first and lists an element before those nested in it, so an inner info is applied
// after the outer one and wins.
void collectInfos(Node node, QList<Node> &out) {
    for (Node c : node.childNodes()) {
        if (!c.isElement())
            continue;
        if (c.nodeName() == u"info")
            out << c;
        collectInfos(c, out);
    }
}

// Drops the prefix without checking it: "u:version" and "version" both give "version".
QString localName(Node n) {
    const QString name = n.nodeName();
    const int colon = int(name.indexOf(u':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

} // namespace

std::optional<QString> decodeXmlBytes(const QByteArray &xml) {
    if (xml.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(xml.mid(3));
    if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF")) {
        // Utf16 without a fixed byte order takes the order from the mark and leaves the mark out
        // of the text.
        QStringDecoder utf16(QStringDecoder::Utf16);
        const QString text = utf16(xml);
        if (utf16.hasError())
            return std::nullopt;
        return text;
    }
    // The declaration is ASCII whatever the encoding it names.
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    // Latin-1 maps each byte to one character, so bytes in another encoding cannot make this step
    // fail. Only the first 256 bytes are searched.
    const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(xml.left(256)));
    const QString name = m.hasMatch() ? m.captured(1).toLower() : QStringLiteral("utf-8");
    static const QRegularExpression windowsPage(
        QStringLiteral(R"(^(?:windows-|cp|x-cp)(\d{3,4})$)"));
    const QRegularExpressionMatch page = windowsPage.match(name);
    // "windows-1251" yields 1251 and "cp866" yields 866. A page the codepage module does not
    // support falls through to Qt's decoder under its full name.
    if (page.hasMatch()) {
        const int codePage = page.captured(1).toInt();
        if (qd::codepage::isSupported(codePage))
            return qd::codepage::toUnicode(xml, codePage);
    }
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid())
        return std::nullopt;
    const QString text = decoder(xml);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

UpdateInfo parseUpdateDescription(const QByteArray &xml, const QString &language) {
    UpdateInfo info;
    if (xml.size() > MaxDescriptionBytes)
        return info;
    const std::optional<QString> text = decodeXmlBytes(xml);
    if (!text)
        return info;
    qd::xml::Document doc;
    if (!doc.loadXml(*text))
        return info;
    info.parsed = true;
    QList<Node> infos;
    collectInfos(doc.node(), infos);
    for (Node element : infos) {
        if (element.childCount() < 2)
            continue;
        // Only the RTF text is reset for each element. If a second info has no rtf_desc, the
        // result has no RTF text but keeps the first one's version and links.
        info.rtfDescription.clear();
        for (Node c : element.childNodes()) {
            if (!c.isElement())
                continue;
            const QString name = localName(c);
            // Kept as text and not split into numbers; isNewer looks only at major, minor and
            // revision.
            if (name == u"version")
                info.version = c.text();
            else if (name == u"major")
                readNumber(c, info.major);
            else if (name == u"minor")
                readNumber(c, info.minor);
            else if (name == u"revision")
                readNumber(c, info.revision);
            else if (name == u"codename")
                info.codename = c.text();
            else if (name == u"direct_link")
                info.directLink = c.text();
            else if (name == u"description_link")
                info.descriptionLink = c.text();
            else if (name == u"filesize")
                info.fileSize = c.text();
            else if (name == u"descriptions") {
                // There is no fallback language here: without a match, a description from an
                // earlier info stays.
                Node d = languageChild(c, language);
                if (!d.isNull())
                    info.description = d.text();
            } else if (name == u"rtf_desc") {
                Node d = languageChild(c, language);
                if (d.isNull())
                    d = languageChild(c, QStringLiteral("Russian"));
                info.rtfDescription = d.isNull() ? QString() : d.text();
            }
        }
    }
    return info;
}

// The first differing part decides, so 2.0.0 is newer than 1.9.9; equal versions are not newer.
bool isNewer(const UpdateInfo &o, int major, int minor, int revision) {
    if (o.major != major)
        return o.major > major;
    if (o.minor != minor)
        return o.minor > minor;
    return o.revision > revision;
}

QString updateServer() {
    return qd::settings::getSetting(QStringLiteral("Admin"), QStringLiteral("UpdateServer"),
                                    QStringLiteral(QD_UPDATE_SERVER));
}

QString updateDescriptionUrl() {
    QString server = updateServer().trimmed();
    // Strips all trailing slashes, so that exactly one stands before the file name.
    while (server.endsWith(u'/'))
        server.chop(1);
    return server + QStringLiteral("/qd_update.xml");
}

} // namespace qd::editor
