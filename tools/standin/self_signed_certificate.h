#pragma once

#include <filesystem>

namespace tarvel::standin {

struct CertificateFiles {
    std::filesystem::path certificate;  // PEM; also the CA file a client trusts it by
    std::filesystem::path private_key;  // PEM
};

// Makes a fresh self-signed certificate for 127.0.0.1 and localhost, valid for a week, and
// writes it with its private key into `dir` ("standin-cert.pem", "standin-key.pem"). For HTTPS
// tests; throws std::runtime_error when OpenSSL fails or the files cannot be written.
CertificateFiles write_self_signed_certificate(const std::filesystem::path& dir);

}  // namespace tarvel::standin
