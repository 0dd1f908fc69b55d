// The server's certificate and key as OpenSSL holds them, from which every TLS connection is made.
// A reload builds a new context and swaps it in: connections already made keep the one they were
// made with, so nobody is dropped.
#pragma once

#include "server/base/Namespace.h"

#include <QString>

struct ssl_ctx_st;
struct ssl_st;

namespace tolvane::server::base
{

class TlsContext
{
public:
    TlsContext() = default;
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // Reads a PEM certificate chain and its PEM private key. On failure keeps what it had and
    // says why.
    bool load(const QString& certificateFile, const QString& keyFile, QString* error);
    bool isLoaded() const { return context_ != nullptr; }
    // A new server-side connection state for one peer; null when nothing is loaded.
    ssl_st* newSession() const;

private:
    ssl_ctx_st* context_ = nullptr;
};

} // namespace tolvane::server::base
