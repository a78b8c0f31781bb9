#pragma once
// The account a libsmbclient context logs on to a share with: the result store's and the logon
// test's one answer to the library's logon requests.
#include <QByteArray>

struct _SMBCCTX;

namespace qd {

struct SmbCredentials {
    QByteArray user, domain, password;
};

// Makes `credentials` (which must outlive the context) the context's answer to logon requests.
void useSmbCredentials(_SMBCCTX *ctx, SmbCredentials *credentials);

} // namespace qd
