#include "archive/ArchiveIndex.h"
#include "archive/ArchiveManifest.h"
#include "archive/ArchivePrompter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace hd::archive {
namespace {

void Write(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

TEST(ArchiveManifest, AFileIsVerifiedOnlyWhileItsContentIsTheRecordedOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ArchiveManifest manifest;
    Write(dir.filePath("calls.csv"), "list,number\r\n1,+7916\r\n");
    ASSERT_TRUE(manifest.RecordFile(dir.path(), "calls.csv", "calls"));
    // The digest of the bytes as sha256sum gives it.
    EXPECT_EQ(manifest.File("calls.csv").value("sha256").toString(), "b848a99e4a7d9c5b3756892b198952c416982e57df3b1466cf670d23676fded2");
    EXPECT_EQ(manifest.File("calls.csv").value("bytes").toInt(), 22);
    EXPECT_TRUE(manifest.Verified(dir.path(), "calls.csv"));
    EXPECT_FALSE(manifest.Verified(dir.path(), "other.csv"));

    // An area counts as done only when it was complete and every file it lists verifies.
    manifest.SetArea("calls", QJsonObject{{"status", kStatusIncomplete}, {"files", QJsonArray{"calls.csv"}}});
    EXPECT_FALSE(manifest.AreaVerified(dir.path(), "calls"));
    manifest.SetArea("calls", QJsonObject{{"status", kStatusComplete}, {"files", QJsonArray{"calls.csv"}}});
    EXPECT_TRUE(manifest.AreaVerified(dir.path(), "calls"));

    // Same size, one byte changed: the size check alone would pass it.
    Write(dir.filePath("calls.csv"), "list,number\r\n1,+7917\r\n");
    EXPECT_FALSE(manifest.Verified(dir.path(), "calls.csv"));
    EXPECT_FALSE(manifest.AreaVerified(dir.path(), "calls"));
    QFile::remove(dir.filePath("calls.csv"));
    EXPECT_FALSE(manifest.Verified(dir.path(), "calls.csv"));

    // What is saved loads back; a file that is not a manifest does not.
    ASSERT_TRUE(manifest.Save(dir.path()));
    ArchiveManifest loaded;
    EXPECT_FALSE(loaded.Load(dir.path()));  // no "format" yet
    manifest.Root().insert("format", kManifestFormat);
    ASSERT_TRUE(manifest.Save(dir.path()));
    ASSERT_TRUE(loaded.Load(dir.path()));
    EXPECT_EQ(loaded.FilesOf("calls"), QStringList{"calls.csv"});
    Write(dir.filePath(kManifestName), "{ not json");
    EXPECT_FALSE(loaded.Load(dir.path()));
}

TEST(ArchiveIndex, EveryTextFromThePhoneIsEscapedAndEveryLinkStaysInTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Write(dir.filePath("messages.xml"),
          R"xml(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<smses count="2">
<sms address="+7&lt;b&gt;1" type="1" body="&lt;script&gt;alert(1)&lt;/script&gt;" readable_date="2005-12-31" contact_name="Tom &amp; &quot;Jerry&quot;"/>
<sms address="+7&lt;b&gt;1" type="2" body="second" readable_date="2006-01-01" contact_name="(Unknown)"/>
</smses>
)xml");
    const QString hostile = QStringLiteral("\"><img src=x onerror=alert(1)>#?.mid");
    ASSERT_TRUE(QDir(dir.path()).mkpath("media"));
    Write(dir.filePath("media/" + hostile), "MThd");
    ArchiveManifest manifest;
    manifest.Root().insert("phone", QJsonObject{{"model", "<SGH>"}, {"imei", "35&"}});
    ASSERT_TRUE(manifest.RecordFile(dir.path(), "messages.xml", "messages"));
    ASSERT_TRUE(manifest.RecordFile(dir.path(), "media/" + hostile, "media", {{"phonePath", "/Sounds/<u>"}}));
    manifest.SetArea("messages", QJsonObject{{"status", kStatusComplete}, {"items", 2}, {"files", QJsonArray{"messages.xml"}}});
    manifest.SetArea("calls", QJsonObject{{"status", kStatusFailed},
                                          {"failures", QJsonArray{QJsonObject{{"error", 5}, {"message", "<i>refused</i>"}}}}});
    manifest.SetArea("media", QJsonObject{{"status", kStatusComplete}, {"items", 1}, {"files", QJsonArray{"media/" + hostile}}});

    const QString page = QString::fromUtf8(ArchiveIndexPage(dir.path(), manifest, QDateTime(QDate(2026, 12, 13), QTime(6, 0))));
    for (const char* raw : {"<script", "<img", "<b>", "<i>", "<u>", "<SGH>"}) EXPECT_FALSE(page.contains(raw)) << raw;
    for (const char* escaped : {"&lt;script&gt;alert(1)&lt;/script&gt;", "Tom &amp; &quot;Jerry&quot;", "+7&lt;b&gt;1",
                                "&lt;i&gt;refused&lt;/i&gt;", "&lt;SGH&gt;", "35&amp;"})
        EXPECT_TRUE(page.contains(escaped)) << escaped;
    // The file name becomes one percent-encoded path segment: no query, fragment or markup.
    EXPECT_TRUE(page.contains("href=\"media/%22%3E%3Cimg%20src%3Dx%20onerror%3Dalert%281%29%3E%23%3F.mid\"")) << page.toStdString();
    // Both messages of one number form one thread under the name the phonebook gave it.
    EXPECT_EQ(page.count("<h3>"), 1);
    EXPECT_TRUE(page.contains("incomplete"));
}

TEST(ArchivePrompter, AFailureIsPassedOverOnceAndOtherQuestionsGetTheSafeAnswer) {
    ArchivePrompter prompter;
    base::Message failure{"Error", "Cannot read cell 3", base::MessageIcon::Error, base::Buttons::OkCancel};
    EXPECT_EQ(prompter.Show(failure), base::Answer::Ok);
    EXPECT_EQ(prompter.Show(failure), base::Answer::Cancel);
    base::Message question{"Question", "Save the changes?", base::MessageIcon::Question, base::Buttons::YesNo};
    EXPECT_EQ(prompter.Show(question), base::Answer::No);
    EXPECT_EQ(prompter.Take().size(), 3u);
    EXPECT_TRUE(prompter.Take().empty());
}

}  // namespace
}  // namespace hd::archive
