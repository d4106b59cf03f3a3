/*
 * Drives CheckForUpdate against a scripted local service and checks the outcome it gives for each
 * kind of answer. SetUp resets the service. Answer installs a scenario with a TLS mode and, when
 * given, the reply to "PUT /product_url". CheckForUpdate then runs with a language and a
 * VersionRule and fills an UpdateCheckAnswer and a DownloadAddress, and the request log read back
 * shows what was sent. Helpers build well-formed offers, offers with one data member replaced, and
 * raw status-and-body replies for bodies that are not JSON at all.
 */
#include "update_check.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <string>

#include "e2e.h"

namespace {

// Thirty-two lower-case hex digits, the length and alphabet of an MD5 digest; the "MD5 too short"
// case below uses only its first sixteen.
const char kMd5[] = "0123456789abcdef0123456789abcdef";

std::string Url(const std::string& path) { return e2e::Utf8Of(e2e::DownloadUrl(path)); }

// A well-formed offer that by default points at the service's own setup.exe with kMd5.
Json::Value Offer(const std::string& version, const std::string& url = Url("/files/setup.exe"),
                  const std::string& md5 = kMd5) {
    return e2e::UpdateOfferAnswer(version, url, md5);
}

// A reply given as a bare HTTP status and body, so malformed or non-JSON bodies can be served as
// they are.
Json::Value Raw(int status, const std::string& body) {
    Json::Value answer(Json::objectValue);
    answer["status"] = status;
    answer["body"] = body;
    return answer;
}

// An offer whose "data" member is replaced.
Json::Value OfferWithData(const char* member, const Json::Value& value) {
    Json::Value answer = Offer("1.6.0.0");
    answer["json"]["data"][member] = value;
    return answer;
}

class UpdateCheck : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(e2e::ResetService()); }

    static void Answer(const Json::Value& answer, const char* tls = "trusted") {
        Json::Value scenario(Json::objectValue);
        scenario["tls"] = tls;
        // A null answer leaves the route unset, so the service gives its default reply; the
        // table's no-update case relies on this.
        if (!answer.isNull()) scenario["routes"]["PUT /product_url"] = answer;
        ASSERT_TRUE(e2e::SetScenario(scenario));
    }
};

TEST_F(UpdateCheck, RequestIsOneVerifiedPutWithTheFiveKeys) {
    Answer(Offer("1.6.0.0"));
    UpdateCheckAnswer answer;
    DownloadAddress address;
    ASSERT_EQ(CheckForUpdate(L"zh_CN", VersionRule::kNewerOnly, answer, address), UpdateOutcome::kOffered);
    // The log holds exactly one request for the whole check, and it went over https.
    auto requests = e2e::ReadRequestLog();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].server, "https");
    EXPECT_EQ(requests[0].verb, "PUT");
    EXPECT_EQ(requests[0].path, "/product_url");
    // The body must match exactly: compact JSON, keys in alphabetical order, a trailing newline,
    // so a change in key order or spacing fails here.
    EXPECT_EQ(requests[0].body,
              "{\"lang\":\"zh_CN\",\"product\":\"Tirvo\",\"sys\":\"win\",\"sys_type\":\"32\",\"version\":\"1.5.1.1\"}\n");
}

TEST_F(UpdateCheck, AnswersGiveTheirOutcome) {
    const struct {
        Json::Value answer;
        const char* tls;
        // The expected outcome under kNewerOnly; it differs from the kAnyVersion outcome only
        // where the offered version is not newer than 1.5.1.1.
        UpdateOutcome newerOnly;  // upgrade, updater
        UpdateOutcome any;        // repair
        const char* why;
    } cases[] = {
        {Offer("1.6.0.0"), "trusted", UpdateOutcome::kOffered, UpdateOutcome::kOffered, "newer"},
        {Offer("1.10.0.0"), "trusted", UpdateOutcome::kOffered, UpdateOutcome::kOffered, "newer by number, not by bytes"},
        {Offer("1.5.1.1"), "trusted", UpdateOutcome::kNotNewer, UpdateOutcome::kOffered, "same version"},
        {Offer("1.0"), "trusted", UpdateOutcome::kNotNewer, UpdateOutcome::kOffered, "older"},
        {Offer("1.6", Url("/files/setup.exe"), "0123456789ABCDEF0123456789ABCDEF"), "trusted", UpdateOutcome::kOffered,
         UpdateOutcome::kOffered, "upper-case MD5"},
        {Json::Value(), "trusted", UpdateOutcome::kNoOffer, UpdateOutcome::kNoOffer, "the service's no-update answer"},
        {Raw(404, "{\"code\":404}"), "trusted", UpdateOutcome::kNoOffer, UpdateOutcome::kNoOffer, "404 with JSON"},
        {Raw(404, "<html>not found</html>"), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer, "404 page"},
        {Raw(200, "{\"code\":\"200\",\"data\""), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer,
         "cut JSON"},
        {Raw(200, "{}"), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer, "empty object"},
        {Raw(200, "[\"200\"]"), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer, "array"},
        {Raw(200, "{\"code\":\"200\",\"data\":\"x\"}"), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer,
         "data not an object"},
        {Raw(200, "{\"code\":{},\"data\":{}}"), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer,
         "code an object"},
        {OfferWithData("version", 1.6), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer,
         "version a number"},
        {OfferWithData("version", "latest"), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer,
         "version not a version"},
        {OfferWithData("download_url", Json::Value(Json::arrayValue)), "trusted", UpdateOutcome::kBadAnswer,
         UpdateOutcome::kBadAnswer, "address an array"},
        {OfferWithData("download_url", ""), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer,
         "empty address"},
        {OfferWithData("md5", 12345), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer, "MD5 a number"},
        {OfferWithData("md5", "0123456789abcdef"), "trusted", UpdateOutcome::kBadAnswer, UpdateOutcome::kBadAnswer,
         "MD5 too short"},
        {OfferWithData("download_url", Url("/files/..%5c..%5cevil.exe")), "trusted", UpdateOutcome::kBadAnswer,
         UpdateOutcome::kBadAnswer, "hostile file name"},
        {OfferWithData("download_url", "ftp://localhost/setup.exe"), "trusted", UpdateOutcome::kBadAnswer,
         UpdateOutcome::kBadAnswer, "another scheme"},
        {Raw(200, ""), "trusted", UpdateOutcome::kNoAnswer, UpdateOutcome::kNoAnswer, "empty answer"},
        {Offer("1.6.0.0"), "untrusted_ca", UpdateOutcome::kNoAnswer, UpdateOutcome::kNoAnswer,
         "certificate from an unknown authority"},
        {Offer("1.6.0.0"), "wrong_host", UpdateOutcome::kNoAnswer, UpdateOutcome::kNoAnswer,
         "certificate for another host"},
    };
    for (const auto& c : cases) {
        Answer(c.answer, c.tls);
        for (VersionRule rule : {VersionRule::kNewerOnly, VersionRule::kAnyVersion}) {
            UpdateCheckAnswer answer;
            // A sentinel value: any outcome other than kOffered must leave the answer untouched,
            // so a rejected offer never half-fills it.
            answer.version = "untouched";
            DownloadAddress address;
            UpdateOutcome expected = rule == VersionRule::kNewerOnly ? c.newerOnly : c.any;
            EXPECT_EQ(CheckForUpdate(L"en_US", rule, answer, address), expected)
                << c.why << (rule == VersionRule::kNewerOnly ? " (newer only)" : " (any version)");
            if (expected != UpdateOutcome::kOffered) {
                EXPECT_EQ(answer.version, "untouched") << c.why;
            }
        }
    }
}

TEST_F(UpdateCheck, OfferCarriesItsAddressAndDigest) {
    // A host, port and query that the default offer lacks, so each one can be seen landing in its
    // own field of the address.
    const std::string url = "https://localhost:8080/a/b/setup.exe?x=1";
    Answer(Offer("1.10.0.0", url, "0123456789ABCDEF0123456789ABCDEF"));
    UpdateCheckAnswer answer;
    DownloadAddress address;
    ASSERT_EQ(CheckForUpdate(L"zh_CN", VersionRule::kNewerOnly, answer, address), UpdateOutcome::kOffered);
    EXPECT_EQ(answer.version, "1.10.0.0");
    EXPECT_EQ(answer.downloadUrl, url);
    EXPECT_EQ(answer.md5, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_TRUE(address.secure);
    EXPECT_EQ(address.host, L"localhost");
    EXPECT_EQ(address.port, 8080);
    // The path keeps the query, while the file name is only the last path segment.
    EXPECT_EQ(address.path, L"/a/b/setup.exe?x=1");
    EXPECT_EQ(address.fileName, L"setup.exe");
}

TEST_F(UpdateCheck, NoServiceIsNoAnswer) {
    Json::Value answer(Json::objectValue);
    // The route tells the service to give no answer at all, which the check must report as
    // kNoAnswer rather than kNoOffer.
    answer["no_answer"] = true;
    Answer(answer);
    UpdateCheckAnswer read;
    DownloadAddress address;
    EXPECT_EQ(CheckForUpdate(L"zh_CN", VersionRule::kAnyVersion, read, address), UpdateOutcome::kNoAnswer);
}

}  // namespace
