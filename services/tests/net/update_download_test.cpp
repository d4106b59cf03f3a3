/*
 * Runs DownloadUpdate against the scripted service, serving a fixed installer under several
 * behaviours and checking the outcome, the file left and the progress reported. SetUp resets the
 * service, publishes the installer as setup.exe and names a target in a scratch folder. Serve sets
 * the TLS mode and the per-path download behaviours, then splits a URL into a DownloadAddress.
 * Progress records each percentage passed through the DownloadControl and owns the cancel flag the
 * download reads. The last test follows the whole path: CheckForUpdate, then MakeOwnDownloadPath,
 * then DownloadUpdate.
 */
#include "update_download.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <atomic>
#include <string>
#include <vector>

#include "e2e.h"
#include "own_temp_files.h"
#include "update_check.h"

namespace {

// 300000 bytes of a fixed pattern, byte i being (i * 31 + i / 997) & 0xFF; for i = 1000 that is
// 31001 & 255 = 25. The content is the same on every run, and its size lets the trickle cases
// serve it in 10 or 30 chunks.
std::string Installer() {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>((i * 31 + i / 997) & 0xFF);
    return bytes;
}

// Upper-cases only the letters a to f, which covers every letter of a hex digest: "0a9f" becomes
// "0A9F".
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Collects the progress a download reports and owns the cancel flag handed to it. Control stores
// this as the callback context, so the Progress must outlive the DownloadUpdate call.
struct Progress {
    std::vector<int> values;
    std::atomic<bool> cancel{false};
    int cancelAt = -1;  // sets cancel once a value reaches this

    static void Record(int percent, void* context) {
        auto* self = static_cast<Progress*>(context);
        self->values.push_back(percent);
        // A negative cancelAt never cancels. With cancelAt = 1, a first report of 0 leaves the
        // flag down, and the first report of 1 or more raises it.
        if (self->cancelAt >= 0 && percent >= self->cancelAt) self->cancel = true;
    }
    DownloadControl Control(unsigned long deadlineMs = kDefaultDownloadDeadlineMs) {
        DownloadControl control;
        control.progress = &Progress::Record;
        control.progressContext = this;
        control.cancel = &cancel;
        control.deadlineMs = deadlineMs;
        return control;
    }
};

class UpdateDownload : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(e2e::ResetService());
        ASSERT_TRUE(e2e::PutDownloadFile("setup.exe", installer_));
        target_ = scratch_ / L"setup.exe";
    }

    // Sets the scenario (tls mode and downloads) and splits url.
    static DownloadAddress Serve(const std::wstring& url, const Json::Value& downloads = Json::Value(),
                                 const char* tls = "trusted") {
        Json::Value scenario(Json::objectValue);
        scenario["tls"] = tls;
        if (!downloads.isNull()) scenario["downloads"] = downloads;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void
        // and this one returns the address.
        EXPECT_TRUE(e2e::SetScenario(scenario));
        DownloadAddress address;
        EXPECT_TRUE(SplitDownloadUrl(e2e::Utf8Of(url).c_str(), address)) << e2e::Utf8Of(url);
        return address;
    }

    // Maps path to the published setup.exe and adds one behaviour key when key is non-null; with a
    // null key the path just serves the file, as in the nested-path case.
    static Json::Value Download(const char* path, const char* key, const Json::Value& value) {
        Json::Value downloads(Json::objectValue);
        downloads[path]["file"] = "setup.exe";
        if (key) downloads[path][key] = value;
        return downloads;
    }

    // Serves chunk bytes at a time with pause seconds between them: Trickle(10000, 0.2) sends the
    // installer in 30 pieces with 29 pauses, about 5.8 s in all.
    static Json::Value Trickle(int chunk, double pause) {
        Json::Value trickle(Json::objectValue);
        trickle["chunk"] = chunk;
        trickle["pause"] = pause;
        return trickle;
    }

    // md5_ is computed from installer_, and members are initialised in declaration order, so
    // installer_ must stay declared first.
    const std::string installer_ = Installer();
    const std::string md5_ = e2e::SystemMd5Hex(installer_);
    e2e::ScratchFolder scratch_{L"update_download"};
    std::wstring target_;
};

TEST_F(UpdateDownload, ServedFilesGiveTheirOutcome) {
    // kNone means no percentage is reported, as when the connection fails or no total length is
    // known; kToHundred means reports rise to 100; kBelowHundred means they stop at 75.
    enum ProgressSeen { kNone, kToHundred, kBelowHundred };
    const struct {
        std::wstring url;
        Json::Value downloads;
        const char* tls;
        std::string md5;
        UpdateOutcome outcome;
        ProgressSeen progress;
        const char* why;
    } cases[] = {
        {e2e::DownloadUrl("/setup.exe"), Json::Value(), "trusted", md5_, UpdateOutcome::kDownloaded, kToHundred,
         "plain http with a port in the address"},
        {e2e::SecureDownloadUrl("/setup.exe"), Json::Value(), "trusted", md5_, UpdateOutcome::kDownloaded, kToHundred,
         "https with a valid certificate"},
        {e2e::SecureDownloadUrl("/setup.exe"), Json::Value(), "untrusted_ca", md5_, UpdateOutcome::kDownloadFailed,
         kNone, "https from an unknown authority"},
        {e2e::DownloadUrl("/setup.exe"), Json::Value(), "trusted", Upper(md5_), UpdateOutcome::kDownloaded, kToHundred,
         "upper-case MD5"},
        {e2e::DownloadUrl("/setup.exe"), Json::Value(), "trusted", e2e::SystemMd5Hex("other"),
         UpdateOutcome::kDigestMismatch, kToHundred, "MD5 mismatch"},
        {e2e::DownloadUrl("/missing.exe"), Json::Value(), "trusted", md5_, UpdateOutcome::kDownloadFailed, kNone,
         "404"},
        {e2e::DownloadUrl("/setup.exe"), Download("/setup.exe", "no_content_length", true), "trusted", md5_,
         UpdateOutcome::kDownloaded, kNone, "no Content-Length"},
        {e2e::DownloadUrl("/setup.exe"), Download("/setup.exe", "claim_length", 400000), "trusted", md5_,
         UpdateOutcome::kDownloadFailed, kBelowHundred, "connection ends before the announced length"},
        {e2e::DownloadUrl("/setup.exe"), Download("/setup.exe", "trickle", Trickle(30000, 0.02)), "trusted", md5_,
         UpdateOutcome::kDownloaded, kToHundred, "trickle"},
        {e2e::DownloadUrl("/a/b/setup.exe?v=2#top"), Download("/a/b/setup.exe", nullptr, Json::Value()), "trusted",
         md5_, UpdateOutcome::kDownloaded, kToHundred, "folders and a query"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DownloadAddress address = Serve(c.url, c.downloads, c.tls);
        // The log is cleared after Serve, so it holds only this case's download request.
        ASSERT_TRUE(e2e::ClearRequestLog());
        // Removes the previous case's file, so the existence and content checks below see only
        // this case's result.
        DeleteFileW(target_.c_str());
        Progress progress;
        EXPECT_EQ(DownloadUpdate(address, c.md5.c_str(), target_.c_str(), progress.Control()), c.outcome);

        std::string written;
        if (c.outcome == UpdateOutcome::kDownloaded) {
            ASSERT_TRUE(e2e::ReadFileBytes(target_, written));
            EXPECT_TRUE(written == installer_) << written.size() << " bytes";
        } else {
            EXPECT_FALSE(e2e::FileExists(target_)) << "a failed download leaves no file to run";
        }
        if (c.progress == kNone) {
            EXPECT_TRUE(progress.values.empty()) << progress.values.size();
        } else {
            ASSERT_FALSE(progress.values.empty());
            // Each report must be strictly larger than the one before it, so a repeated percentage
            // also fails.
            for (size_t i = 1; i < progress.values.size(); ++i) EXPECT_GT(progress.values[i], progress.values[i - 1]);
            EXPECT_GE(progress.values.front(), 0);
            // The claim_length case announces 400000 bytes but sends only 300000, so its last
            // report is 300000 * 100 / 400000 = 75.
            EXPECT_EQ(progress.values.back(), c.progress == kToHundred ? 100 : 75);
        }
        // Only trusted cases are checked for a single logged GET.
        if (std::string(c.tls) == "trusted") {
            auto requests = e2e::ReadRequestLog();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].verb, "GET");
            EXPECT_EQ(requests[0].server, address.secure ? "https" : "http");
            EXPECT_EQ(e2e::Utf16Of(requests[0].path), address.path);
        }
    }
}

TEST_F(UpdateDownload, CancelStopsBetweenReadsAndRemovesTheFile) {
    DownloadAddress address = Serve(e2e::DownloadUrl("/setup.exe"), Download("/setup.exe", "trickle", Trickle(10000, 0.05)));
    Progress progress;
    // The first 10000-byte chunk alone is about 3% of 300000, so cancel goes up long before the 30
    // chunks are through.
    progress.cancelAt = 1;
    EXPECT_EQ(DownloadUpdate(address, md5_.c_str(), target_.c_str(), progress.Control()), UpdateOutcome::kCancelled);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_LT(progress.values.back(), 100);
    EXPECT_FALSE(e2e::FileExists(target_));

    ASSERT_TRUE(e2e::ClearRequestLog());
    Progress before;
    // With the flag already raised before the call, the download returns kCancelled, and the empty
    // log shows nothing was fetched.
    before.cancel = true;
    EXPECT_EQ(DownloadUpdate(address, md5_.c_str(), target_.c_str(), before.Control()), UpdateOutcome::kCancelled);
    EXPECT_TRUE(e2e::ReadRequestLog().empty()) << "cancelled before it began: nothing fetched";
}

TEST_F(UpdateDownload, DeadlineEndsASlowDownload) {
    // 30 chunks, 0.2 s apart: far longer than the half second allowed.
    DownloadAddress address = Serve(e2e::DownloadUrl("/setup.exe"), Download("/setup.exe", "trickle", Trickle(10000, 0.2)));
    Progress progress;
    // 500 ms against roughly 5.8 s of pauses. Running out of time gives kDownloadFailed, not
    // kCancelled, and leaves no file.
    EXPECT_EQ(DownloadUpdate(address, md5_.c_str(), target_.c_str(), progress.Control(500)),
              UpdateOutcome::kDownloadFailed);
    EXPECT_FALSE(e2e::FileExists(target_));
}

TEST_F(UpdateDownload, UnusableDigestOrTargetFetchesNothingOrFails) {
    DownloadAddress address = Serve(e2e::DownloadUrl("/setup.exe"));
    ASSERT_TRUE(e2e::ClearRequestLog());
    // A missing or empty digest and a null target are refused with kBadAnswer; the log, checked
    // after all three calls, shows no request was made.
    EXPECT_EQ(DownloadUpdate(address, "", target_.c_str()), UpdateOutcome::kBadAnswer);
    EXPECT_EQ(DownloadUpdate(address, nullptr, target_.c_str()), UpdateOutcome::kBadAnswer);
    EXPECT_EQ(DownloadUpdate(address, md5_.c_str(), nullptr), UpdateOutcome::kBadAnswer);
    EXPECT_TRUE(e2e::ReadRequestLog().empty());
    const std::wstring noFolder = scratch_ / L"missing\\setup.exe";
    EXPECT_EQ(DownloadUpdate(address, md5_.c_str(), noFolder.c_str()), UpdateOutcome::kFileFailed);
    // Where anyone may make a file under the target's name, one already
    // there is neither written into nor deleted.
    ASSERT_TRUE(e2e::WriteFileBytes(target_, "someone's file"));
    // The target already exists, so the download gives kFileFailed, and the next lines check the
    // file's content is unchanged.
    EXPECT_EQ(DownloadUpdate(address, md5_.c_str(), target_.c_str()), UpdateOutcome::kFileFailed);
    std::string bytes;
    EXPECT_TRUE(e2e::ReadFileBytes(target_, bytes) && bytes == "someone's file") << bytes;
}

TEST_F(UpdateDownload, OfferedInstallerGoesToAFolderOfItsOwnInTheTemporaryFolder) {
    // The road both programs take: check, target path, download.
    Json::Value scenario(Json::objectValue);
    scenario["routes"]["PUT /product_url"] =
        e2e::UpdateOfferAnswer("1.10.0.0", e2e::Utf8Of(e2e::DownloadUrl("/setup.exe")), Upper(md5_));
    ASSERT_TRUE(e2e::SetScenario(scenario));
    UpdateCheckAnswer answer;
    DownloadAddress address;
    ASSERT_EQ(CheckForUpdate(L"zh_CN", VersionRule::kNewerOnly, answer, address), UpdateOutcome::kOffered);
    PathBuffer target;
    // The path comes from the file name in the offer's address; for this process it is the
    // temporary folder, then update.<pid>, then setup.exe.
    ASSERT_TRUE(MakeOwnDownloadPath(address.fileName.c_str(), false, target));
    EXPECT_EQ(std::wstring(target.c_str()),
              e2e::TempFolder() + L"\\update." + std::to_wstring(GetCurrentProcessId()) + L"\\setup.exe");
    // The digest passed is the offer's, which the scenario gave in upper case, and the download
    // still succeeds with it.
    EXPECT_EQ(DownloadUpdate(address, answer.md5.c_str(), target.c_str()), UpdateOutcome::kDownloaded);
    std::string written;
    EXPECT_TRUE(e2e::ReadFileBytes(target.c_str(), written) && written == installer_);
    DeleteFileW(target.c_str());
    EXPECT_TRUE(RemoveOwnTempFolder(target.c_str()));
}

}  // namespace
