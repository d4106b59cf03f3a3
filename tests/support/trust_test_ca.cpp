// Adds a certificate authority (DER file given as the only argument) to the
// machine's trusted roots, so that verified HTTPS requests accept the test
// service's certificate. Exit code 0 when the authority is in the store.
#include <windows.h>
#include <wincrypt.h>
#include <cstdio>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust_test_ca CA.der\n");
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "trust_test_ca: cannot open %ls (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    // A certificate is a few kilobytes; anything else is not one.
    DWORD size = GetFileSize(file, nullptr);
    std::vector<BYTE> der(size != INVALID_FILE_SIZE && size <= 65536 ? size : 0);
    DWORD read = 0;
    BOOL ok = ReadFile(file, der.data(), static_cast<DWORD>(der.size()), &read, nullptr) && read == der.size();
    CloseHandle(file);
    if (!ok || der.empty()) {
        std::fprintf(stderr, "trust_test_ca: cannot read the certificate\n");
        return 1;
    }
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!store) {
        std::fprintf(stderr, "trust_test_ca: cannot open the Root store (%lu)\n", GetLastError());
        return 1;
    }
    ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    if (!ok) std::fprintf(stderr, "trust_test_ca: cannot add the certificate (%lu)\n", GetLastError());
    CertCloseStore(store, 0);
    return ok ? 0 : 1;
}
