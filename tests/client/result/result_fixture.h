#pragma once
// Result documents for the result-file tests, and reading a result file back.
#include "client/result/result_store.h"
#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "platform/xml/xml.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace resultfixture {

// The run's document and its attempt for a test taker named `name`.
inline qd::report::AttemptText attempt(const QString &name) {
    qd::xml::Document doc;
    doc.loadXml(QStringLiteral("<?xml version=\"1.0\"?><results><result><info><version>1</version>"
                               "<username>%1</username><point>1</point></info><quest><rn>1</rn>"
                               "<a><pos>1</pos><sel>1</sel></a></quest></result></results>")
                    .arg(name.toHtmlEscaped()));
    return {doc.xml(), doc.documentElement().child(u"result").xml()};
}

// The user names of the attempts in the file, oldest first; nullopt when the file does not read
// as a result file.
inline std::optional<QStringList> names(const QString &path) {
    CryptAPI crypt;
    const std::optional<QByteArray> bytes = crypt.DecryptFileBytes(path, qd::resultFilePassword());
    if (!bytes)
        return std::nullopt;
    qd::xml::Document doc;
    if (!doc.loadAnsi(*bytes) || doc.documentElement().nodeName() != u"results")
        return std::nullopt;
    QStringList out;
    for (const qd::xml::Node &r : doc.documentElement().children(u"result"))
        out << r.child(u"info").child(u"username").text();
    return out;
}

} // namespace resultfixture
