#pragma once
// The update description the editor fetches from its update server: what version is offered,
// with its description, file size and links, and whether it is newer than this program.
#include <QByteArray>
#include <QString>

#include <optional>

namespace qd::editor {

struct UpdateInfo {
    QString version;
    int major = 0, minor = 0, revision = 0;
    QString codename;
    QString directLink;
    QString descriptionLink;
    QString fileSize;
    QString description;    // plain text, in the interface language
    QString rtfDescription; // RTF, in the interface language or else Russian
    bool parsed = false;    // the text was XML
};

// The text of an XML document in the encoding its byte-order mark or declaration names (UTF-8
// when neither does); nothing when the bytes are not valid in that encoding or it is unknown.
std::optional<QString> decodeXmlBytes(const QByteArray &xml);
// Every `info` element with at least two child nodes, in document order; later values overwrite
// earlier ones; unreadable numbers leave the field as it was.
UpdateInfo parseUpdateDescription(const QByteArray &xml, const QString &language);
// Whether the offered version is newer than major.minor.revision.
bool isNewer(const UpdateInfo &offered, int major, int minor, int revision);

// The update server's address (setting "UpdateServer" of section "Admin") and the description's.
QString updateServer();
QString updateDescriptionUrl();
// The largest description taken; a longer reply is dropped.
inline constexpr qint64 MaxDescriptionBytes = 1 << 20;

} // namespace qd::editor
