#pragma once
// The service's own certificate authority for one machine: on first start it writes a CA
// and a server certificate for 127.0.0.1 and localhost into the data folder, and reuses
// them on later starts. The game trusts the CA through its CA-file setting.

#include <string>
#include <vector>

namespace pwserver {

struct TlsFiles {
    std::string caCert;
    std::string serverCert;
    std::string serverKey;
    bool created = false;
};

// Makes sure dir holds ca.pem, ca.key, server.pem and server.key (keys readable by the
// owner only); extraNames are further host names or addresses the server certificate
// covers. Throws std::runtime_error naming the file or the OpenSSL step that failed.
TlsFiles EnsureLocalCa(const std::string& dir, const std::vector<std::string>& extraNames);

}  // namespace pwserver
