#include "editor/main/update_description.h"

#include "platform/settings/settings.h"
#include "platform/xml/xml.h"

namespace qd::editor {

using qd::xml::Node;

namespace {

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

void collectInfos(Node node, QList<Node> &out) {
    for (Node c : node.childNodes()) {
        if (!c.isElement())
            continue;
        if (c.nodeName() == u"info")
            out << c;
        collectInfos(c, out);
    }
}

QString localName(Node n) {
    const QString name = n.nodeName();
    const int colon = int(name.indexOf(u':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

} // namespace

UpdateInfo parseUpdateDescription(const QByteArray &xml, const QString &language) {
    UpdateInfo info;
    if (xml.size() > MaxDescriptionBytes)
        return info;
    qd::xml::Document doc;
    if (!doc.loadXml(QString::fromUtf8(xml)))
        return info;
    info.parsed = true;
    QList<Node> infos;
    collectInfos(doc.node(), infos);
    for (Node element : infos) {
        if (element.childCount() < 2)
            continue;
        info.rtfDescription.clear();
        for (Node c : element.childNodes()) {
            if (!c.isElement())
                continue;
            const QString name = localName(c);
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
    while (server.endsWith(u'/'))
        server.chop(1);
    return server + QStringLiteral("/qd_update.xml");
}

} // namespace qd::editor
