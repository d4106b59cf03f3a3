#pragma once
// Reading the services' JSON answers without ever faulting: every member is
// type-checked before it is read, whatever the service sent.
#include <string>
#include <json/value.h>

// Parses the first length bytes (a negative length counts as 0). True when
// they are valid JSON; root then holds the document.
bool ParseJsonAnswer(const char* data, long length, Json::Value& root);

// The member read as text: a string as it is, an integer in decimal, a real
// or a boolean as the JSON library writes it. Missing members, null, objects
// and arrays give false (out untouched). A non-object holder gives false.
bool ReadMemberText(const Json::Value& holder, const char* key, std::string& out);

// The member when it is a string (false for any other type or when missing).
bool ReadStringMember(const Json::Value& holder, const char* key, std::string& out);

// The services' acceptance rule: a non-empty object whose "code", read as
// text, is exactly "200".
bool IsAcceptedAnswer(const Json::Value& root);

// Parse and acceptance in one step (the posts that only log their outcome).
bool IsAcceptedAnswerText(const char* data, long length);
