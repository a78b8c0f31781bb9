#pragma once
// Result files on SMB shares (\\host\share\dir\file.rst or smb://host/share/dir/file.rst),
// written through libsmbclient under the account a test names.
#include "client/result/result_store.h"

#include <QString>

#include <memory>

namespace qd::report {

// Whether this build can write to shares.
bool shareStoreAvailable();

// The smb:// address of a share path (backslash form or URL); each name part percent-encoded.
QString shareUrl(const QString &path);

// A store that logs on to shares as user@domain with the password; an empty user logs on as
// guest. nullptr (with a reason) when this build cannot reach shares.
std::unique_ptr<FileStore> makeShareStore(const QString &user, const QString &domain,
                                          const QString &password, QString *error);

// The store for a result file at `path`: a share store for share paths, else a local one.
// `account` is "user@domain" (empty: no account).
std::unique_ptr<FileStore> storeFor(const QString &path, const QString &account,
                                    const QString &password, QString *error);
// The path as the store of storeFor takes it.
QString storePath(const QString &path);

} // namespace qd::report
