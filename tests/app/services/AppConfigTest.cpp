#include <QTest>

#include "app/harness/LessonTest.h"
#include "app/services/AppConfig.h"

using namespace Qt::StringLiterals;

namespace {

QVariantMap withWebsite(const QVariant& value) {
    return QVariantMap{{u"QVWebsiteURL"_s, value}};
}

QString shown(const std::optional<QUrl>& url) {
    return url ? url->toString() : u"(absent)"_s;
}

}  // namespace

class AppConfigTest : public QObject {
    Q_OBJECT

private slots:
    void theBuildCarriesItsVersionAndNoBuiltInAddresses() {
        const QVariantMap info = AppConfig::infoList();
        QCOMPARE(AppConfig::string(u"CFBundleShortVersionString"), QStringLiteral(ORVANE_VERSION));
        QCOMPARE(AppConfig::string(u"CFBundleVersion"), QStringLiteral(ORVANE_VERSION));
        QVERIFY(!AppConfig::string(u"CFBundleIdentifier").isEmpty());
        // Whatever the build was given, and nothing else.
        QCOMPARE(AppConfig::string(u"QVWebsiteURL"), QStringLiteral(ORVANE_WEBSITE_URL));
        QCOMPARE(info.contains(u"QVWebsiteURL"_s), !QStringLiteral(ORVANE_WEBSITE_URL).isEmpty());
    }

    void withoutAWebsiteThereAreNoLinks() {
        const QVariantMap none;
        QCOMPARE(AppConfig::website(none), std::nullopt);
        QCOMPARE(AppConfig::websitePage(u"support"_s, u"known-issues"_s, none), std::nullopt);
        QCOMPARE(AppConfig::websitePage(u"privacy"_s, std::nullopt, none), std::nullopt);
        QCOMPARE(AppConfig::manualPage(u"heal"_s, u"find-likely-dust"_s, AppConfig::website(none)), std::nullopt);
        QCOMPARE(AppConfig::manualPage(std::nullopt, std::nullopt, AppConfig::website(none)), std::nullopt);
    }

    void stringsAreTrimmedOfSpacesAndTabsOnly() {
        const QVariantMap info{{u"QVSupportEmail"_s, u" \thelp@example.org\t "_s},
                               {u"QVFeedbackURL"_s, u"https://example.org/f\n"_s},
                               {u"Number"_s, 42}};
        QCOMPARE(AppConfig::string(u"QVSupportEmail", info), u"help@example.org"_s);
        QCOMPARE(AppConfig::string(u"QVFeedbackURL", info), u"https://example.org/f\n"_s);
        QCOMPARE(AppConfig::string(u"Number", info), QString());
        QCOMPARE(AppConfig::string(u"Missing", info), QString());
    }

    void websiteValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("website");
        QTest::newRow("https") << QVariant(u"https://example.org"_s) << u"https://example.org"_s;
        QTest::newRow("http") << QVariant(u"http://example.org"_s) << u"http://example.org"_s;
        QTest::newRow("trimmed") << QVariant(u" \thttps://example.org\t"_s) << u"https://example.org"_s;
        QTest::newRow("one slash dropped") << QVariant(u"https://example.org/"_s) << u"https://example.org"_s;
        QTest::newRow("only the last slash") << QVariant(u"https://example.org/docs//"_s)
                                             << u"https://example.org/docs/"_s;
        QTest::newRow("other scheme") << QVariant(u"ftp://example.org"_s) << u"(absent)"_s;
        QTest::newRow("no scheme") << QVariant(u"example.org"_s) << u"(absent)"_s;
        QTest::newRow("capital scheme") << QVariant(u"HTTPS://example.org"_s) << u"(absent)"_s;
        QTest::newRow("empty") << QVariant(u""_s) << u"(absent)"_s;
        QTest::newRow("not a string") << QVariant(7) << u"(absent)"_s;
    }
    void websiteValues() {
        QFETCH(QVariant, value);
        QFETCH(QString, website);
        QCOMPARE(shown(AppConfig::website(withWebsite(value))), website);
    }

    void websitePages_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("section");  // null: none
        QTest::addColumn<QString>("url");
        QTest::newRow("section") << u"https://example.org"_s << u"support"_s << u"known-issues"_s
                                 << u"https://example.org/support#known-issues"_s;
        QTest::newRow("no section") << u"https://example.org/"_s << u"privacy"_s << QString()
                                    << u"https://example.org/privacy"_s;
        QTest::newRow("under a path") << u"https://example.org/orvane/"_s << u"support"_s << u"cameras"_s
                                      << u"https://example.org/orvane/support#cameras"_s;
    }
    void websitePages() {
        QFETCH(QString, base);
        QFETCH(QString, page);
        QFETCH(QString, section);
        QFETCH(QString, url);
        const auto fragment = section.isNull() ? std::nullopt : std::optional<QString>(section);
        QCOMPARE(shown(AppConfig::websitePage(page, fragment, withWebsite(base))), url);
    }

    void manualPages_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("page");     // null: none
        QTest::addColumn<QString>("section");  // null: none
        QTest::addColumn<QString>("url");
        QTest::newRow("page and section") << u"https://example.org"_s << u"heal"_s << u"find-likely-dust"_s
                                          << u"https://example.org/manual/heal#find-likely-dust"_s;
        QTest::newRow("root path") << u"https://example.org/"_s << QString() << QString()
                                   << u"https://example.org/manual"_s;
        QTest::newRow("no path") << u"https://example.org"_s << QString() << QString()
                                 << u"https://example.org/manual"_s;
        QTest::newRow("base with a slash") << u"https://example.org/orvane/"_s << u"capture"_s << u"save-to"_s
                                           << u"https://example.org/orvane/manual/capture#save-to"_s;
        QTest::newRow("section only") << u"https://example.org"_s << QString() << u"keys"_s
                                      << u"https://example.org/manual#keys"_s;
    }
    void manualPages() {
        QFETCH(QString, base);
        QFETCH(QString, page);
        QFETCH(QString, section);
        QFETCH(QString, url);
        const auto optional = [](const QString& s) { return s.isNull() ? std::nullopt : std::optional<QString>(s); };
        // The base as a caller passes it, not through the website rules.
        QCOMPARE(shown(AppConfig::manualPage(optional(page), optional(section), QUrl(base))), url);
    }

    void aSectionNeverEntersThePath() {
        const auto url = AppConfig::manualPage(u"heal"_s, u"find-likely-dust"_s, QUrl(u"https://example.org"_s));
        QVERIFY(url);
        QCOMPARE(url->path(), u"/manual/heal"_s);
        QCOMPARE(url->fragment(), u"find-likely-dust"_s);
        QVERIFY(!url->toString(QUrl::FullyEncoded).contains(u"%23"_s));
    }
    // The lesson check's link checks, each on given sites.
    void lessonCheckKeepsTheSectionAsAFragment_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("pass");
        QTest::newRow("host alone") << u"https://orvane.app"_s << true;
        QTest::newRow("other host") << u"https://example.org"_s << true;
        // The link is the site's text + "/manual/heal…", but its path is not
        // "/manual/heal".
        QTest::newRow("site with a path") << u"https://example.org/docs"_s << false;
    }
    void lessonCheckKeepsTheSectionAsAFragment() {
        QFETCH(QString, site);
        QFETCH(bool, pass);
        const LessonTest::Check check = LessonTest::fragmentCheck(QUrl(site));
        QCOMPARE(check.name, u"a manual link keeps its section as a fragment, not %23 ("_s + site +
                                 u"/manual/heal#find-likely-dust)"_s);
        QCOMPARE(check.pass, pass);
    }

    void lessonCheckOfTheManualsRoot_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("slashSite");
        QTest::addColumn<bool>("pass");
        QTest::newRow("the harness's sites") << QString::fromUtf16(LessonTest::testSite)
                                             << u"https://"_s + QString::fromUtf16(LessonTest::stagingHost) + u'/'
                                             << true;
        QTest::newRow("staging site without a slash") << u"https://orvane.app"_s << u"https://staging.example.org"_s
                                                       << true;
        // Only the host is expected in front of "/manual".
        QTest::newRow("staging site under a path") << u"https://orvane.app"_s
                                                   << u"https://staging.example.org/docs/"_s << false;
    }
    void lessonCheckOfTheManualsRoot() {
        QFETCH(QString, site);
        QFETCH(QString, slashSite);
        QFETCH(bool, pass);
        const LessonTest::Check check = LessonTest::manualRootCheck(QUrl(site), QUrl(slashSite));
        QCOMPARE(check.name, u"Orvane Manual is /manual, also on a site given with a trailing slash"_s);
        QCOMPARE(check.pass, pass);
    }

    void lessonCheckOfTheWebsitesSections() {
        const QString name = u"each lesson links to a manual section the website has"_s;
        const LessonTest::Check full = LessonTest::sectionsCheck(LessonTest::websiteTable());
        QCOMPARE(full.name, name);
        QVERIFY(full.pass);
        LessonTest::WebsiteTable noHealPage = LessonTest::websiteTable();
        noHealPage.erase(u"heal"_s);
        QVERIFY(!LessonTest::sectionsCheck(noHealPage).pass);
        LessonTest::WebsiteTable noAnchor = LessonTest::websiteTable();
        noAnchor[u"roll-analysis"_s].erase(u"analyze-roll"_s);
        QVERIFY(!LessonTest::sectionsCheck(noAnchor).pass);
    }

    void lessonCheckOfLinksWithAWebsite_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QStringList>("help");
        QTest::addColumn<bool>("pass");
        const QStringList withManual{u"Orvane Manual"_s, u"Replay Training"_s};
        QTest::newRow("host") << u"https://orvane.app"_s << withManual << true;
        QTest::newRow("under a path") << u"https://example.org/orvane"_s << withManual << true;
        QTest::newRow("no manual item") << u"https://orvane.app"_s << QStringList{u"Replay Training"_s} << false;
    }
    void lessonCheckOfLinksWithAWebsite() {
        QFETCH(QString, website);
        QFETCH(QStringList, help);
        QFETCH(bool, pass);
        const LessonTest::Check check = LessonTest::websiteCheck(help, QUrl(website));
        QCOMPARE(check.name, u"with a website ("_s + website +
                                 u"): Help \u203a Orvane Manual, and each lesson's Learn more is its section"_s);
        QCOMPARE(check.pass, pass);
        // Each lesson's link, one by one.
        for (const TrainingFlow flow : TrainingLessons::all())
            QVERIFY(LessonTest::linksToSection(flow, TrainingLessons::manualURL(flow, QUrl(website)), QUrl(website)));
        QVERIFY(!LessonTest::linksToSection(TrainingFlow::heal, std::nullopt, QUrl(website)));
        QVERIFY(!LessonTest::linksToSection(TrainingFlow::heal, TrainingLessons::manualURL(TrainingFlow::capture,
                                                                                        QUrl(website)),
                                            QUrl(website)));
    }

    void lessonCheckOfLinksWithoutAWebsite() {
        const QString name = u"with no website: no Orvane Manual in Help and no Learn more links"_s;
        const LessonTest::Check none = LessonTest::noWebsiteCheck({u"Replay Training"_s}, std::nullopt);
        QCOMPARE(none.name, name);
        QVERIFY(none.pass);
        QVERIFY(!LessonTest::noWebsiteCheck({u"Orvane Manual"_s}, std::nullopt).pass);
        QVERIFY(!LessonTest::noWebsiteCheck({}, QUrl(u"https://orvane.app"_s)).pass);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(AppConfigTest)
#include "AppConfigTest.moc"
