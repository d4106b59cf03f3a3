// Markup parser: a table of inputs with their outcome (tree or exact error),
// encodings, every prefix of layout texts, limits, and loading from files
// and from the resource archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint_manager.h"
#include "xml_markup.h"
#include "zip_fixture.h"

using namespace SkinUI;

namespace {

// Name[attr=value,...](children) with siblings separated by blanks.
std::wstring Dump(CXmlNode node) {
    // Walks the node and each following sibling, giving the name, the attributes in document order
    // and the children in parentheses; value text is not dumped, so "<A>x</A>" gives just "A".
    std::wstring out;
    for (; node.IsValid(); node = node.NextSibling()) {
        if (!out.empty()) out += L' ';
        out += node.GetName();
        int count = node.AttributeCount();
        if (count) {
            out += L'[';
            for (int i = 0; i < count; ++i) {
                if (i) out += L',';
                out += node.AttributeName(i);
                out += L'=';
                out += node.AttributeValue(i);
            }
            out += L']';
        }
        // Recursion goes as deep as the tree.
        if (node.HasChildren()) out += L"(" + Dump(node.FirstChild()) + L")";
    }
    return out;
}

// On a failing row the expected location is the unparsed text left where the parser stopped, so an
// empty location means it stopped at the end of input.
struct ParseCase {
    const wchar_t* input;
    const wchar_t* error;  // null: success
    const wchar_t* dump;   // tree, or the error location
};

// As the rows expect: one or two trailing unclosed elements are accepted, three fail; a comment
// ends at the first "->"; only the five named entities are decoded inside double-quoted values,
// while &nbsp;, &#65; and a bare &amp stay as written; single quotes, "-" in names and valueless
// attributes fail; blanks may follow "</", but extra words before ">" do not; text after a child
// element fails; ":", "_", digits and non-ASCII are allowed in names.
const ParseCase kCases[] = {
    {L"<Window/>", nullptr, L"Window"},
    {L"<Tag/>", nullptr, L"Tag"},
    {L"<Control />", nullptr, L"Control"},
    {L"<Font size=\"13\" default=\"true\"/>", nullptr, L"Font[size=13,default=true]"},
    {L"<Window><Control /></Window>", nullptr, L"Window(Control)"},
    {L"<Window><Control />", nullptr, L"Window(Control)"},
    {L"<Window><VerticalLayout><Control />", L"Expected start tag", L""},
    {L"", nullptr, L""},
    {L"  \r\n\t ", nullptr, L""},
    {L"<!-- only a comment -->", nullptr, L""},
    {L"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>", nullptr, L""},
    {L"<?xml version=\"1.0\"?>\n<!-- a --><Window><!-- b --><A/><!-- c -> <B/></Window>", nullptr, L"Window(A B)"},
    {L"<A><!-- x -> y --></A>", L"Expected start tag", L"y --></A>"},
    {L"<A></AB>", L"Unmatched closing tag", L"B>"},
    {L"<AB></A>", L"Unmatched closing tag", L"A>"},
    {L"<A></A  >", nullptr, L"A"},
    {L"<A></ A>", nullptr, L"A"},
    {L"<A></A x>", L"Unmatched closing tag", L"x>"},
    {L"<A><B></A>", L"Unmatched closing tag", L"A>"},
    {L"<A b=\"a &amp;&lt; b\"/>", nullptr, L"A[b=a &< b]"},
    {L"<A b=\"&gt;&quot;&apos;\"/>", nullptr, L"A[b=>\"']"},
    {L"<A b=\"&nbsp;\" c=\"&#65;\" d=\"&amp\"/>", nullptr, L"A[b=&nbsp;,c=&#65;,d=&amp]"},
    {L"<A b='x'/>", L"Expected attribute value", L"'x'/>"},
    {L"<A b-c=\"x\"/>", L"Error while parsing attributes", L"-c=\"x\"/>"},
    {L"<A b c=\"x\"/>", L"Error while parsing attributes", L"c=\"x\"/>"},
    {L"<A b = \"1\"   c=\"2\" />", nullptr, L"A[b=1,c=2]"},
    {L"<A b=\"x", L"Error while parsing attribute string", L""},
    {L"<A b=\"&am", L"Error while parsing attribute string", L""},
    {L"<A b=\"x\"", L"Expected start-tag closing", L""},
    {L"<A b=\"1\"/ >", L"Expected start-tag closing", L"/ >"},
    {L"<A", L"Error parsing element name", L""},
    {L"<", L"Error parsing element name", L""},
    {L"x", L"Expected start tag", L"x"},
    {L"<A>text", nullptr, L"A"},
    {L"<A>&amp", nullptr, L"A"},
    {L"<A><B>text", nullptr, L"A(B)"},
    {L"<A><B><C>text", L"Expected end-tag start", L""},
    {L"<!-- unclosed", L"Unterminated comment", L"!-- unclosed"},
    {L"<A><!-", L"Unterminated comment", L"!-"},
    {L"<? unclosed", L"Unterminated processing instruction", L"? unclosed"},
    {L"<A>x<B/><C k=\"v\">z</C></A>", nullptr, L"A(B C[k=v])"},
    // Character data after a child element is not read.
    {L"<A>x<B/>y<C/></A>", L"Expected start tag", L"y<C/></A>"},
    {L"<A/><B/>", nullptr, L"A B"},
    {L"<A:b_c1 x:y=\"1\"/>", nullptr, L"A:b_c1[x:y=1]"},
    {L"<\x7a97\x53e3 \x540d=\"\x503c\"/>", nullptr, L"\x7a97\x53e3[\x540d=\x503c]"},
    {L"<A></Ax", L"Unmatched closing tag", L"x"},
    {L"<A></", L"Unmatched closing tag", L""},
    {L"<A>a</A><", L"Error parsing element name", L""},
    {L"<A x=\"1\">", nullptr, L"A[x=1]"},
    {L"<A x=\"1\"y=\"2\"/>", nullptr, L"A[x=1,y=2]"},
};

// Two passes: the first call returns the needed length, the second fills the buffer; an empty
// input gives length 0 and an empty string.
std::wstring Utf16Of(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &w[0], n);
    return w;
}

// Layout with a declaration, a comment, entities in attributes and text, and non-ASCII UTF-8
// bytes; it feeds the prefix loops and the full dump at the end of that test.
const char kLayoutMain[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n"
    "<Window size=\"560,380\" caption=\"0,0,0,40\" roundcorner=\"4,4\" mininfo=\"560,380\">\n"
    "  <Font name=\"\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91\" size=\"13\" default=\"true\"/>\n"
    "  <Default name=\"Button\" value=\"textcolor=&quot;#FF333333&quot;\" />\n"
    "  <!-- main view -->\n"
    "  <VerticalLayout name=\"VerticalLayoutUI_Main\" bkimage=\"file='bg.png' corner='4,4,4,4'\">\n"
    "    <HorizontalLayout height=\"40\">\n"
    "      <Label name=\"LabelUI_title\" text=\"Tirvo &amp; \xE5\xAE\x89\xE8\xA3\x85\" />\n"
    "      <Button name=\"ButtonUI_close\" width=\"30\" normalimage=\"close.png\"/>\n"
    "    </HorizontalLayout>\n"
    "    <Progress name=\"ProgressUI_Install\" min=\"0\" max=\"100\" value=\"0\">caption &lt;here&gt;</Progress>\n"
    "  </VerticalLayout>\n"
    "</Window>\n";

// The Text value contains a raw tab character.
const char kLayoutSmall[] =
    "<Window><Include source=\"a.xml\" /><Control/><Text text=\"a\tb\" /></Window>";

}  // namespace

// Success rows compare the dumped tree; failure rows check the message and location and that
// neither the markup nor its root remains valid.
TEST(XmlMarkupTest, TableOfInputs) {
    for (const ParseCase& c : kCases) {
        // A fresh markup for each row, so one row's state cannot affect the next.
        CXmlMarkup markup;
        bool ok = markup.LoadFromString(c.input);
        if (c.error == nullptr) {
            EXPECT_TRUE(ok) << "input: " << ::testing::PrintToString(std::wstring(c.input)) << " error "
                            << ::testing::PrintToString(std::wstring(markup.GetLastErrorMessage()));
            if (ok) {
                EXPECT_EQ(Dump(markup.GetRoot()), c.dump) << ::testing::PrintToString(std::wstring(c.input));
            }
        } else {
            EXPECT_FALSE(ok) << ::testing::PrintToString(std::wstring(c.input));
            EXPECT_STREQ(markup.GetLastErrorMessage(), c.error) << ::testing::PrintToString(std::wstring(c.input));
            EXPECT_STREQ(markup.GetLastErrorLocation(), c.dump) << ::testing::PrintToString(std::wstring(c.input));
            EXPECT_FALSE(markup.IsValid());
            EXPECT_FALSE(markup.GetRoot().IsValid());
        }
    }
}

TEST(XmlMarkupTest, ValuesAndErrorLocationLimit) {
    CXmlMarkup markup;
    // GetValue gives the text ahead of the child with entities decoded: "x &lt;y" becomes "x <y".
    ASSERT_TRUE(markup.LoadFromString(L"<A>x &lt;y<B/></A>"));
    EXPECT_STREQ(markup.GetRoot().GetValue(), L"x <y");
    ASSERT_TRUE(markup.LoadFromString(L"<A>a &amp; b</A>"));
    EXPECT_STREQ(markup.GetRoot().GetValue(), L"a & b");

    // The closing name is 60 characters long, but the location is cut to 49, leaving out the rest
    // of the name and the ">".
    std::wstring junk = L"<A></" + std::wstring(60, L'q') + L">";
    ASSERT_FALSE(markup.LoadFromString(junk.c_str()));
    EXPECT_EQ(std::wstring(markup.GetLastErrorLocation()), std::wstring(49, L'q'));
    // A later success clears the error.
    ASSERT_TRUE(markup.LoadFromString(L"<A/>"));
    // A successful load leaves an empty error message rather than the previous one.
    EXPECT_STREQ(markup.GetLastErrorMessage(), L"");
}

TEST(XmlMarkupTest, NodeAccessors) {
    // The constructor taking text parses it at once.
    CXmlMarkup markup(L"<Root a=\"1\"><Child x=\"abcdef\" y=\"\"/></Root>");
    CXmlNode root = markup.GetRoot();
    ASSERT_TRUE(root.IsValid());
    EXPECT_EQ(root.AttributeCount(), 1);
    // On a valid node an out-of-range index gives an empty string; on an invalid node (below) the
    // same calls give null.
    EXPECT_STREQ(root.AttributeName(-1), L"");
    EXPECT_STREQ(root.AttributeName(1), L"");
    EXPECT_STREQ(root.AttributeValue(1), L"");
    EXPECT_FALSE(root.NextSibling().IsValid());
    CXmlNode child = root.FirstChild();
    EXPECT_FALSE(child.HasChildren());
    EXPECT_FALSE(child.FirstChild().IsValid());
    EXPECT_STREQ(child.GetParent().GetName(), L"Root");

    // Filling with '#' shows exactly which characters FindAttribute writes.
    wchar_t buffer[8];
    wmemset(buffer, L'#', 8);
    // With size 4, "abcdef" becomes "abc" plus the terminator in buffer[0..3], and buffer[4] still
    // holds '#'.
    EXPECT_TRUE(child.FindAttribute(L"x", buffer, 4));
    EXPECT_STREQ(buffer, L"abc");  // cut and terminated inside the given size
    EXPECT_EQ(buffer[4], L'#');
    // Size 7 just fits all six characters and the terminator.
    EXPECT_TRUE(child.FindAttribute(L"x", buffer, 7));
    EXPECT_STREQ(buffer, L"abcdef");
    EXPECT_TRUE(child.FindAttribute(L"y", buffer, 8));
    EXPECT_STREQ(buffer, L"");
    // Names are matched case-sensitively, and size 0 fails even for an attribute that exists.
    EXPECT_FALSE(child.FindAttribute(L"X", buffer, 8));
    EXPECT_FALSE(child.FindAttribute(L"x", buffer, 0));

    // A default node returns null or zero from every accessor, not empty strings.
    CXmlNode invalid;
    EXPECT_EQ(invalid.GetName(), nullptr);
    EXPECT_EQ(invalid.AttributeName(0), nullptr);
    EXPECT_EQ(invalid.AttributeValue(0), nullptr);
    EXPECT_EQ(invalid.AttributeCount(), 0);
    EXPECT_FALSE(invalid.HasChildren());
    EXPECT_FALSE(invalid.FirstChild().IsValid());
    EXPECT_FALSE(invalid.FindAttribute(L"x", buffer, 8));
}

TEST(XmlMarkupTest, SixtyFiveAttributesAndDeepNesting) {
    std::wstring many = L"<A";
    for (int i = 0; i < 65; ++i) many += L" a" + std::to_wstring(i) + L"=\"v" + std::to_wstring(i) + L"\"";
    many += L"><B/></A>";
    CXmlMarkup markup;
    ASSERT_TRUE(markup.LoadFromString(many.c_str()));
    CXmlNode root = markup.GetRoot();
    // Only the first 64 attributes are kept: a64, the 65th, is dropped, while parsing succeeds and
    // the child is still read.
    EXPECT_EQ(root.AttributeCount(), 64);
    wchar_t buffer[16];
    EXPECT_TRUE(root.FindAttribute(L"a63", buffer, 16));
    EXPECT_STREQ(buffer, L"v63");
    EXPECT_FALSE(root.FindAttribute(L"a64", buffer, 16));
    EXPECT_STREQ(root.FirstChild().GetName(), L"B");

    // 1001 unclosed levels already report "Nesting too deep"; 200000 expects the same message for
    // a far deeper input.
    for (int depth : {1001, 200000}) {
        std::wstring deep;
        for (int i = 0; i < depth; ++i) deep += L"<N>";
        EXPECT_FALSE(markup.LoadFromString(deep.c_str()));
        EXPECT_STREQ(markup.GetLastErrorMessage(), L"Nesting too deep");
    }
    // Fully closed trees of 2 and 1000 levels load, and the first-child chain has as many levels
    // as were written.
    for (int depth : {2, 1000}) {
        std::wstring deep;
        for (int i = 0; i < depth; ++i) deep += L"<N d=\"" + std::to_wstring(i) + L"\">";
        for (int i = 0; i < depth; ++i) deep += L"</N>";
        ASSERT_TRUE(markup.LoadFromString(deep.c_str())) << depth;
        CXmlNode node = markup.GetRoot();
        int levels = 0;
        for (CXmlNode last; node.IsValid(); last = node, node = node.FirstChild()) ++levels;
        EXPECT_EQ(levels, depth);
    }
    // Element tables far beyond the first 500 records.
    std::wstring wide = L"<A>";
    // 2000 siblings must all be kept, in order, under one parent.
    for (int i = 0; i < 2000; ++i) wide += L"<I/>";
    wide += L"</A>";
    ASSERT_TRUE(markup.LoadFromString(wide.c_str()));
    int count = 0;
    for (CXmlNode n = markup.GetRoot().FirstChild(); n.IsValid(); n = n.NextSibling()) ++count;
    EXPECT_EQ(count, 2000);
}

// Each prefix either loads with an empty error message or fails with a message and a location
// shorter than 50 characters; successful trees are dumped so every node gets visited.
TEST(XmlMarkupTest, EveryPrefixParsesOrFailsCleanly) {
    for (const char* layout : {kLayoutMain, kLayoutSmall}) {
        std::string bytes(layout);
        std::wstring text = Utf16Of(bytes);
        for (size_t n = 0; n <= text.size(); ++n) {
            std::wstring prefix = text.substr(0, n);
            CXmlMarkup markup;
            if (markup.LoadFromString(prefix.c_str())) {
                Dump(markup.GetRoot());
                EXPECT_STREQ(markup.GetLastErrorMessage(), L"");
            } else {
                EXPECT_NE(markup.GetLastErrorMessage()[0], L'\0') << n;
                EXPECT_LT(wcslen(markup.GetLastErrorLocation()), 50u);
            }
        }
        // Byte prefixes of the UTF-8 form, which also cut characters.
        for (size_t n = 0; n <= bytes.size(); ++n) {
            CXmlMarkup markup;
            // The encoding is given explicitly, so a cut multi-byte sequence is read as UTF-8 and
            // must still end in success or a reported error.
            if (markup.LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(n), XMLFILE_ENCODING_UTF8))
                Dump(markup.GetRoot());
            else
                EXPECT_NE(markup.GetLastErrorMessage()[0], L'\0');
        }
    }
    CXmlMarkup markup;
    std::string bytes(kLayoutMain);
    // Loaded with no encoding argument; the expected dump shows the non-ASCII names coming out the
    // same as from the explicit UTF-8 form.
    ASSERT_TRUE(markup.LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
    // The declaration, the comment, whitespace and the Progress text do not appear; &quot; and
    // &amp; come out decoded.
    EXPECT_EQ(Dump(markup.GetRoot()),
              L"Window[size=560,380,caption=0,0,0,40,roundcorner=4,4,mininfo=560,380]("
              L"Font[name=\x5fae\x8f6f\x96c5\x9ed1,size=13,default=true] "
              L"Default[name=Button,value=textcolor=\"#FF333333\"] "
              L"VerticalLayout[name=VerticalLayoutUI_Main,bkimage=file='bg.png' corner='4,4,4,4']("
              L"HorizontalLayout[height=40](Label[name=LabelUI_title,text=Tirvo & \x5b89\x88c5] "
              L"Button[name=ButtonUI_close,width=30,normalimage=close.png]) "
              L"Progress[name=ProgressUI_Install,min=0,max=100,value=0]))");
}

TEST(XmlMarkupTest, Encodings) {
    std::string utf8 = "<A t=\"\xE4\xB8\xAD\xE6\x96\x87\"/>";
    // Every case encodes the same element, so one expected dump fits all the successes.
    const std::wstring expected = L"A[t=\x4e2d\x6587]";
    // Rows: UTF-8 with and without its BOM, UTF-16 little-endian (FF FE) and big-endian (FE FF)
    // with a BOM, little-endian with an odd trailing byte, ANSI bytes, then UTF-16 without a BOM,
    // a single byte and no bytes, which must fail. Lengths 24 and 25 are given because the text
    // contains zero bytes, at which a plain char-pointer constructor would stop.
    struct Case { std::string bytes; int encoding; bool ok; } cases[] = {
        {utf8, XMLFILE_ENCODING_UTF8, true},
        {"\xEF\xBB\xBF" + utf8, XMLFILE_ENCODING_UTF8, true},
        {std::string("\xFF\xFE<\0A\0 \0t\0=\0\"\0\x2D\x4E\x87\x65\"\0/\0>\0", 24), XMLFILE_ENCODING_UNICODE, true},
        {std::string("\xFE\xFF\0<\0A\0 \0t\0=\0\"\x4E\x2D\x65\x87\0\"\0/\0>", 24), XMLFILE_ENCODING_UNICODE, true},
        // An odd last byte is ignored.
        {std::string("\xFF\xFE<\0A\0 \0t\0=\0\"\0\x2D\x4E\x87\x65\"\0/\0>\0!", 25), XMLFILE_ENCODING_UNICODE, true},
        {"<A t=\"\xD6\xD0\xCE\xC4\"/>", XMLFILE_ENCODING_ASNI, true},
        {std::string("<\0A\0/\0>\0", 8), XMLFILE_ENCODING_UNICODE, false},
        {std::string("\xFF", 1), XMLFILE_ENCODING_UNICODE, false},
        {std::string(), XMLFILE_ENCODING_UNICODE, false},
    };
    // The ANSI row's bytes match the expected value only under code page 936, so the test stops
    // under any other code page.
    ASSERT_EQ(GetACP(), 936u);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        CXmlMarkup markup;
        bool ok = markup.LoadFromMemory(reinterpret_cast<const BYTE*>(cases[i].bytes.data()),
                                        static_cast<DWORD>(cases[i].bytes.size()), cases[i].encoding);
        EXPECT_EQ(ok, cases[i].ok) << "case " << i;
        if (ok) EXPECT_EQ(Dump(markup.GetRoot()), expected) << "case " << i;
        else EXPECT_NE(markup.GetLastErrorMessage()[0], L'\0');
    }
    // Two bytes or fewer are never taken for a byte-order mark.
    CXmlMarkup markup;
    EXPECT_FALSE(markup.LoadFromMemory(reinterpret_cast<const BYTE*>("\xEF\xBB"), 2));
    // The two bytes are parsed as text and fail as a missing start tag.
    EXPECT_STREQ(markup.GetLastErrorMessage(), L"Expected start tag");
    // Three bytes are taken as a UTF-8 BOM and stripped; what remains is empty, which loads with
    // no root, like the empty-input row.
    EXPECT_TRUE(markup.LoadFromMemory(reinterpret_cast<const BYTE*>("\xEF\xBB\xBF"), 3));
    EXPECT_FALSE(markup.GetRoot().IsValid());
}

// Points the resource path at a scratch folder and clears the archive setting before and after
// each test, so lookups find loose files unless a test sets an archive.
class XmlFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = zipfix::ScratchDir(L"xml_files");
        CWindowManagerUI::SetResourcePath(dir_.c_str());
        CWindowManagerUI::SetResourceZip(L"", false);
    }
    void TearDown() override {
        CWindowManagerUI::SetResourceZip(L"", false);
        CWindowManagerUI::SetResourcePath(L"");
    }
    std::wstring dir_;
};

TEST_F(XmlFileTest, FolderFilesAndSizeLimits) {
    // 3 + (4 MiB - 7) + 4 = 4194304 bytes, exactly 4 MiB; this size loads, and one more byte fails
    // with "File too large".
    std::string maxLayout = "<A>" + std::string(4 * 1024 * 1024 - 7, ' ') + "</A>";
    ASSERT_EQ(maxLayout.size(), 4194304u);
    ASSERT_TRUE(zipfix::WriteBytes(dir_ + L"\\max.xml", maxLayout));
    ASSERT_TRUE(zipfix::WriteBytes(dir_ + L"\\over.xml", maxLayout + " "));
    ASSERT_TRUE(zipfix::WriteBytes(dir_ + L"\\empty.xml", ""));
    ASSERT_TRUE(zipfix::WriteBytes(dir_ + L"\\main.xml", kLayoutSmall));
    // Names are relative to the resource path set in SetUp.
    struct Case { const wchar_t* name; const wchar_t* error; } cases[] = {
        {L"main.xml", nullptr},
        {L"max.xml", nullptr},
        {L"over.xml", L"File too large"},
        {L"empty.xml", L"File is empty"},
        {L"missing.xml", L"Error opening file"},
    };
    for (const Case& c : cases) {
        CXmlMarkup markup;
        bool ok = markup.LoadFromFile(c.name);
        EXPECT_EQ(ok, c.error == nullptr) << ::testing::PrintToString(std::wstring(c.name));
        if (c.error) {
            EXPECT_STREQ(markup.GetLastErrorMessage(), c.error);
            // File-level errors leave the location empty.
            EXPECT_STREQ(markup.GetLastErrorLocation(), L"");
            EXPECT_FALSE(markup.IsValid());
        } else {
            EXPECT_TRUE(markup.GetRoot().IsValid());
        }
    }
    CXmlMarkup markup;
    // A 300-character name fails as an opening error, not as a parse error.
    std::wstring tooLong(300, L'x');
    EXPECT_FALSE(markup.LoadFromFile(tooLong.c_str()));
    EXPECT_STREQ(markup.GetLastErrorMessage(), L"Error opening file");
}

TEST_F(XmlFileTest, ResourceArchiveMembers) {
    std::string maxLayout = "<A>" + std::string(4 * 1024 * 1024 - 7, ' ') + "</A>";
    // The empty member gets no data and no deflate flag; all the others are stored compressed.
    zipfix::Entry main, big, over, empty;
    main.name = "skin/Main.xml";
    main.data = kLayoutMain;
    main.deflate = true;
    big.name = "max.xml";
    big.data = maxLayout;
    big.deflate = true;
    over.name = "over.xml";
    over.data = maxLayout + " ";
    over.deflate = true;
    empty.name = "empty.xml";
    std::string archive = zipfix::Build({main, big, over, empty});
    ASSERT_FALSE(archive.empty());
    ASSERT_TRUE(zipfix::WriteBytes(dir_ + L"\\Resource.zip", archive));
    // Only the first 100 bytes: a truncated archive.
    ASSERT_TRUE(zipfix::WriteBytes(dir_ + L"\\broken.zip", archive.substr(0, 100)));

    // The same cases run with the archive reopened for each load and then held cached.
    for (bool cached : {false, true}) {
        CWindowManagerUI::SetResourceZip(L"Resource.zip", cached);
        struct Case { const wchar_t* name; const wchar_t* error; } cases[] = {
            {L"skin\\main.XML", nullptr},
            {L"skin/Main.xml", nullptr},  // twice: a cached archive serves again
            {L"max.xml", nullptr},
            {L"over.xml", L"File too large"},
            {L"empty.xml", L"File is empty"},
            {L"nothere.xml", L"Could not find ziped file"},
        };
        for (const Case& c : cases) {
            CXmlMarkup markup;
            bool ok = markup.LoadFromFile(c.name);
            EXPECT_EQ(ok, c.error == nullptr) << cached << ::testing::PrintToString(std::wstring(c.name));
            if (c.error) EXPECT_STREQ(markup.GetLastErrorMessage(), c.error);
            else EXPECT_TRUE(markup.GetRoot().IsValid());
        }
    }
    // A truncated archive fails before any member lookup.
    CWindowManagerUI::SetResourceZip(L"broken.zip", false);
    CXmlMarkup markup;
    EXPECT_FALSE(markup.LoadFromFile(L"skin/Main.xml"));
    EXPECT_STREQ(markup.GetLastErrorMessage(), L"Error opening zip file");
    // A missing archive gives the same message with caching on.
    CWindowManagerUI::SetResourceZip(L"nothere.zip", true);
    EXPECT_FALSE(markup.LoadFromFile(L"skin/Main.xml"));
    EXPECT_STREQ(markup.GetLastErrorMessage(), L"Error opening zip file");
}
