/*
 * Drives doRequestFetcher end to end against a scripted local service that the e2e helpers
 * control. Each test resets the service in SetUp. It then scripts one route's answer with Answer
 * or SetScenario and runs a request through Fetch, which pads the reply buffer with '#' guard
 * bytes. Finally it checks the returned count, the stored bytes and what the service logged.
 * Together the tests pin the contract: at most size-1 bytes are stored and followed by a zero, a
 * missing buffer gives -1, and no write reaches past size. A missing answer, a refused connection,
 * an overrun deadline or a refused certificate each give 0.
 */
#include "http_request.h"

#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>
#include <json/value.h>
#include <cstring>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

class HttpRequest : public testing::Test {
protected:
    // Resetting before every test keeps scenarios and the request log of earlier tests from
    // leaking into this one.
    void SetUp() override { ASSERT_TRUE(e2e::ResetService()); }

    // One route's answer.
    static void Answer(const char* route, const Json::Value& answer, const char* tls = "trusted") {
        // The scenario holds only the tls mode and this one route, so SetScenario replaces every
        // earlier route. ASSERT_TRUE in a void helper returns only from the helper, so the calling
        // test keeps running after a failed SetScenario.
        Json::Value scenario(Json::objectValue);
        scenario["tls"] = tls;
        scenario["routes"][route] = answer;
        ASSERT_TRUE(e2e::SetScenario(scenario));
    }

    // Asks the service for a body of exactly this many bytes, whose content Pattern reproduces.
    static Json::Value Sized(int bytes) {
        Json::Value answer(Json::objectValue);
        answer["body_size"] = bytes;
        return answer;
    }

    // The service's pattern for body_size answers.
    static std::string Pattern(size_t bytes) {
        // For example, with bytes 20 the loop appends the 16-character block twice to reach 32
        // characters, and substr keeps the first 20, ending in "0123".
        std::string text;
        while (text.size() < bytes) text += "0123456789abcdef";
        return text.substr(0, bytes);
    }

    // Runs one request into a buffer with guard bytes behind the given size.
    static int Fetch(const wchar_t* path, const char* body, size_t size, std::vector<char>& reply,
                     const wchar_t* verb = L"POST", int secure = kRequestSecure, int port = kServicePort) {
        // Only size is passed to the fetcher, so the 16 '#' bytes behind it are a guard that
        // ExpectGuardIntact checks. Reassigning also clears what an earlier Fetch left in a reused
        // vector.
        reply.assign(size + 16, '#');
        return doRequestFetcher(L"localhost", port, path, body, reply.data(), size, verb, secure);
    }

    // Checking starts at index size because index size-1 is still the callee's to use for the
    // terminating zero.
    static void ExpectGuardIntact(const std::vector<char>& reply, size_t size) {
        for (size_t i = size; i < reply.size(); ++i) ASSERT_EQ(reply[i], '#') << "byte " << i;
    }
};

TEST_F(HttpRequest, ReplyFillsAtMostSizeLessOneAndIsTerminated) {
    // Each case expects stored to be the smaller of answerBytes and size-1. For example, {5000,
    // 100, 99} receives 5000 bytes, but only 99 fit before the zero at index 99.
    const struct {
        int answerBytes;
        size_t size;
        int stored;
    } cases[] = {
        {99, 100, 99},          // exactly size - 1: whole
        {100, 100, 99},         // size: cut by one
        {5000, 100, 99},
        {0, 100, 0},            // no body
        {1, 1, 0},              // room for the zero only
        {300000, 102400, 102399},  // many reads
        {250000, 1048576, 250000},
    };
    for (const auto& c : cases) {
        Answer("POST /echo", Sized(c.answerBytes));
        std::vector<char> reply;
        int got = Fetch(L"/echo", "x", c.size, reply);
        EXPECT_EQ(got, c.stored) << c.answerBytes << " into " << c.size;
        // Only a non-negative count can index the buffer, so the prefix and the zero are checked
        // only then.
        if (got >= 0) {
            EXPECT_EQ(std::string(reply.data(), static_cast<size_t>(got)), Pattern(static_cast<size_t>(got)));
            EXPECT_EQ(reply[static_cast<size_t>(got)], '\0');
        }
        // The guard is checked in every case, most of all where the answer is far larger than the
        // buffer.
        ExpectGuardIntact(reply, c.size);
    }
}

// Both a null buffer and a zero size with a real buffer are refused before anything is sent, as
// the empty request log shows.
TEST_F(HttpRequest, MissingBufferGivesMinusOneWithoutARequest) {
    char one[1];
    EXPECT_EQ(doRequestFetcher(L"localhost", kServicePort, L"/echo", "x", nullptr, 100, L"POST", kRequestSecure), -1);
    EXPECT_EQ(doRequestFetcher(L"localhost", kServicePort, L"/echo", "x", one, 0, L"POST", kRequestSecure), -1);
    EXPECT_TRUE(e2e::ReadRequestLog().empty());
}

TEST_F(HttpRequest, BodyVerbAndHeadersReachTheServiceUnchanged) {
    // The body mixes high bytes with a trailing line feed, so any re-encoding or trimming on the
    // way would show in the logged body.
    const std::string body = "{\"a\":\"\xe4\xb8\xad\xd6\xd0\",\"b\":1}\n";
    std::vector<char> reply;
    Answer("PUT /product_url", Json::Value(Json::objectValue));
    EXPECT_EQ(Fetch(L"/product_url", body.c_str(), 1024, reply, L"PUT"), 0);
    auto requests = e2e::RequestsTo("PUT", "/product_url");
    ASSERT_EQ(requests.size(), 1u);
    // "https" means the request arrived through the service's TLS listener under kRequestSecure.
    EXPECT_EQ(requests[0].server, "https");
    EXPECT_EQ(requests[0].body, body);
    // Content-Length counts bytes, not characters. The fetcher adds no Content-Type, and Host
    // carries the port.
    EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(requests[0].Header("User-Agent"), "Tirvo Application.");
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
    EXPECT_EQ(requests[0].Header("Host"), "localhost:" + std::to_string(kServicePort));
}

TEST_F(HttpRequest, RequestWithoutBodySendsNothing) {
    std::vector<char> reply;
    // With no route scripted, the service's default answer is non-empty. A null body may be sent
    // with no Content-Length or with "0".
    EXPECT_GT(Fetch(L"/postdata", nullptr, 1024, reply), 0);
    auto requests = e2e::RequestsTo("POST", "/postdata");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].body.empty());
    std::string length = requests[0].Header("Content-Length");
    EXPECT_TRUE(length.empty() || length == "0") << length;
}

// A 404 status does not make the fetch fail. The 17-byte body comes back as ordinary data with its
// zero.
TEST_F(HttpRequest, ErrorStatusBodiesAreReturnedAsData) {
    Json::Value answer(Json::objectValue);
    answer["status"] = 404;
    answer["body"] = "<html>gone</html>";
    Answer("POST /crash_report", answer);
    std::vector<char> reply;
    ASSERT_EQ(Fetch(L"/crash_report", "{}\n", 1024, reply), 17);
    EXPECT_STREQ(reply.data(), "<html>gone</html>");
}

// The service logs the request but never replies, so the fetcher gives 0 and still writes the zero
// at reply[0].
TEST_F(HttpRequest, NoAnswerGivesZero) {
    Json::Value answer(Json::objectValue);
    answer["no_answer"] = true;
    Answer("POST /postdata", answer);
    std::vector<char> reply;
    EXPECT_EQ(Fetch(L"/postdata", "{}\n", 1024, reply), 0);
    EXPECT_EQ(reply[0], '\0');
    EXPECT_EQ(e2e::RequestsTo("POST", "/postdata").size(), 1u);
}

// Answers that keep coming: each wait on its own is short, so only the
// request's deadline ends them. A cut answer is no answer.
TEST_F(HttpRequest, AnswersStillComingAtTheDeadlineGiveZero) {
    const struct {
        const char* name;
        const char* answer;
    } cases[] = {
        {"body one byte every half second", R"({"json":{"code":"200","publickey":"trickled-key"},"trickle":{"chunk":1,"pause":0.5}})"},
        {"endless chunked body", R"({"endless_chunked":0.2})"},
        {"headers after the deadline", R"({"json":{"code":"200"},"delay":8})"},
        {"headers one byte every half second", R"({"json":{"code":"200"},"slow_headers":0.5})"},
    };
    for (const auto& c : cases) {
        // Each case replaces the route with raw JSON text. The log is cleared so that the count of
        // one request belongs to this case alone.
        ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes":{"POST /getpublickey":)") + c.answer + "}}"));
        ASSERT_TRUE(e2e::ClearRequestLog());
        std::vector<char> reply;
        // The buffer is filled by hand because Fetch takes no deadline argument; the 3000 below is
        // the deadline.
        reply.assign(102400 + 16, '#');
        int got = doRequestFetcher(L"localhost", kServicePort, L"/getpublickey", "{}\n", reply.data(), 102400, L"POST",
                                   kRequestSecure, 3000);
        EXPECT_EQ(got, 0) << c.name;
        EXPECT_EQ(reply[0], '\0') << c.name;
        // The guard must hold even when an answer cut at the deadline stores nothing.
        ExpectGuardIntact(reply, 102400);
        EXPECT_EQ(e2e::RequestsTo("POST", "/getpublickey").size(), 1u) << c.name;
    }
}

// A slow answer that ends within the deadline is whole.
TEST_F(HttpRequest, SlowAnswerWithinTheDeadlineIsKept) {
    // The 14-byte body arrives one byte at a time with short pauses. A deadline of 60000, twenty
    // times the 3000 used above, leaves it room to finish.
    Json::Value answer(Json::objectValue);
    answer["body"] = "{\"code\":\"200\"}";
    answer["trickle"]["chunk"] = 1;
    answer["trickle"]["pause"] = 0.05;
    Answer("POST /postdata", answer);
    std::vector<char> reply;
    // This buffer has no guard bytes; it is exactly the 1024 passed.
    reply.assign(1024, '#');
    EXPECT_EQ(doRequestFetcher(L"localhost", kServicePort, L"/postdata", "{}\n", reply.data(), 1024, L"POST",
                               kRequestSecure, 60000),
              14);
    EXPECT_STREQ(reply.data(), "{\"code\":\"200\"}");
}

// A port that this test holds without listening on it: a connection there
// is refused, and no other program can start listening on it meanwhile.
class HeldClosedPort {
public:
    // The address is value-initialised, so its port is zero and bind takes any free loopback port,
    // which getsockname reads back. Because listen is never called, connections there are refused.
    // If any step fails, port_ stays 0, which the test asserts against.
    HeldClosedPort() {
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        socket_ = started_ ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof(address);
        if (socket_ != INVALID_SOCKET && bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    // Only the steps that succeeded are undone.
    ~HeldClosedPort() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        if (started_) WSACleanup();
    }
    int port() const { return port_; }

private:
    bool started_ = false;
    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
};

// A refused connection gives 0 and a zero first byte rather than -1.
TEST_F(HttpRequest, ClosedPortGivesZero) {
    HeldClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    std::vector<char> reply;
    EXPECT_EQ(Fetch(L"/postdata", "{}\n", 1024, reply, L"POST", kRequestSecure, closed.port()), 0);
    EXPECT_EQ(reply[0], '\0');
}

TEST_F(HttpRequest, PlainRequestsReachTheDownloadPort) {
    // Each byte is i*7 cut to a char, so the 70000 bytes include zeros and every byte value. The
    // buffer is file.size()+1 so the whole file and its zero fit.
    std::string file(70000, '\0');
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(e2e::PutDownloadFile("setup.bin", file));
    std::vector<char> reply;
    int got = Fetch(L"/setup.bin", nullptr, file.size() + 1, reply, L"GET", kRequestPlain, e2e::DownloadPort());
    ASSERT_EQ(got, static_cast<int>(file.size()));
    EXPECT_EQ(std::memcmp(reply.data(), file.data(), file.size()), 0);
    auto requests = e2e::RequestsTo("GET", "/setup.bin");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].server, "http");

    // The second round serves the same file without Content-Length, so the fetcher must read until
    // the connection ends and still get every byte.
    Json::Value scenario(Json::objectValue);
    scenario["downloads"]["/setup.bin"]["no_content_length"] = true;
    ASSERT_TRUE(e2e::SetScenario(scenario));
    got = Fetch(L"/setup.bin", nullptr, file.size() + 1, reply, L"GET", kRequestPlain, e2e::DownloadPort());
    ASSERT_EQ(got, static_cast<int>(file.size()));
    EXPECT_EQ(std::memcmp(reply.data(), file.data(), file.size()), 0);
}

// Relaxed requests take any certificate; verified ones only the trusted
// authority's certificate for "localhost" that is in date.
TEST_F(HttpRequest, VerifiedRequestsRefuseCertificatesThatRelaxedOnesAccept) {
    const struct {
        const char* tls;
        bool verifiedAccepted;
    } cases[] = {
        {"trusted", true},
        {"untrusted_ca", false},
        {"wrong_host", false},
        {"expired", false},
    };
    // In each case a relaxed request runs first and must succeed whatever the certificate. A
    // verified request then runs after a cleared log, so each request count belongs to that one
    // request.
    for (const auto& c : cases) {
        Json::Value answer(Json::objectValue);
        answer["body"] = "{\"code\":\"200\"}";
        Answer("PUT /product_url", answer, c.tls);
        std::vector<char> reply;
        ASSERT_TRUE(e2e::ClearRequestLog());
        EXPECT_EQ(Fetch(L"/product_url", "{}\n", 1024, reply, L"PUT", kRequestSecure), 14) << c.tls;
        EXPECT_EQ(e2e::RequestsTo("PUT", "/product_url").size(), 1u) << c.tls;

        ASSERT_TRUE(e2e::ClearRequestLog());
        int verified = Fetch(L"/product_url", "{}\n", 1024, reply, L"PUT", kRequestSecureVerified);
        if (c.verifiedAccepted) {
            EXPECT_EQ(verified, 14) << c.tls;
            EXPECT_STREQ(reply.data(), "{\"code\":\"200\"}");
            EXPECT_EQ(e2e::RequestsTo("PUT", "/product_url").size(), 1u) << c.tls;
        } else {
            EXPECT_EQ(verified, 0) << c.tls;
            EXPECT_EQ(reply[0], '\0');
            // The request never left the client.
            EXPECT_TRUE(e2e::RequestsTo("PUT", "/product_url").empty()) << c.tls;
        }
    }
}

}  // namespace
