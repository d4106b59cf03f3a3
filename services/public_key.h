#pragma once
// The public key that the statistics service hands out for an installer file
// name; it enters the request token of every statistics post.
#include <cstddef>
#include <string>

// Room callers give the key (the request token accepts keys of up to 715 bytes).
constexpr size_t kPublicKeySize = 1024;

// The public-key request body for a UTF-8 file name: "filename", "timestamp"
// and "version", in the bytes the service receives.
std::string BuildPublicKeyRequest(const std::string& fileNameUtf8, long long timestamp);

// Reads a key out of an answer (the first length bytes of data). True when the
// answer is accepted ("code" "200") and its string "publickey" is non-empty,
// holds no zero byte and fits in key with its zero (keySize bytes); key is
// then replaced. Otherwise
// false and key stays as it was.
bool ReadPublicKeyAnswer(const char* data, long length, char* key, size_t keySize);

// Asks the statistics service ("/getpublickey") for a key for fileName.
// Same result and key rule as ReadPublicKeyAnswer.
bool getPublicKey(char* key, size_t keySize, const wchar_t* fileName);
