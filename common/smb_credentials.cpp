/*
 * Hands stored credentials to libsmbclient through its authentication callback, which finds them
 * in the context's user data.
 */
#include "common/smb_credentials.h"

#ifdef QD_HAVE_SMBCLIENT
#include <libsmbclient.h>

#include <algorithm>
#include <cstring>

namespace qd {

namespace {

// Cuts a value that is too long and always ends it: "abcdef" into size 4 gives "abc".
void copyOut(char *to, int size, const QByteArray &from) {
    if (size <= 0)
        return;
    const int n = std::min<int>(size - 1, static_cast<int>(from.size()));
    std::memcpy(to, from.constData(), static_cast<size_t>(n));
    to[n] = '\0';
}

void authenticate(SMBCCTX *ctx, const char *, const char *, char *workgroup, int wgLen, char *user,
                  int userLen, char *password, int passLen) {
    const auto *c = static_cast<const SmbCredentials *>(smbc_getOptionUserData(ctx));
    if (!c)
        return;
    // Without a domain, the workgroup the library proposes stays.
    if (!c->domain.isEmpty())
        copyOut(workgroup, wgLen, c->domain);
    copyOut(user, userLen, c->user);
    copyOut(password, passLen, c->password);
}

} // namespace

// The context keeps only the pointer, so the credentials must outlive its use.
void useSmbCredentials(SMBCCTX *ctx, SmbCredentials *credentials) {
    smbc_setOptionUserData(ctx, credentials);
    smbc_setFunctionAuthDataWithContext(ctx, authenticate);
}

} // namespace qd
#endif
