/*
 * Parses XML in place. The text is copied into one wide buffer, and parsing writes terminators
 * into it, so every element name, attribute name, attribute value and data run becomes a string
 * inside that buffer. Elements are kept as offsets in one growable array of records linking
 * parent, first child and next sibling. Index 0 is a blank first record, so 0 means "none" in
 * links, and the root is index 1. CXmlNode is a small handle (owner plus index) that reads these
 * offsets and builds its attribute list lazily. Loading goes file or archive, then bytes, then
 * wide text, then Parse, and any failure frees both buffers and records a message.
 */
#include "xml_markup.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "../../services/fixed_string.h"
#include "paint_manager.h"
#include "zip_access.h"

namespace SkinUI {

namespace {

// Every control character and the space count as whitespace; the terminator does not.
inline bool IsSpace(wchar_t c) { return c >= 1 && c <= 32; }

// '-' and '.' are not name characters, so a name such as "a-b" ends at the '-' and the parse then
// fails in the attribute step.
inline bool IsNameChar(wchar_t c) { return c != 0 && (iswalnum(c) || c == L'_' || c == L':'); }

// Whitespace never includes the terminator, so these stop at the text's end.
wchar_t* SkipWhitespace(wchar_t* p) {
    while (IsSpace(*p)) ++p;
    return p;
}

wchar_t* SkipName(wchar_t* p) {
    while (IsNameChar(*p)) ++p;
    return p;
}

struct Entity {
    const wchar_t* text;
    size_t length;
    wchar_t value;
};

// Only these five entities are decoded; numeric references such as "&#65;" are copied as typed.
const Entity kEntities[] = {
    {L"&amp;", 5, L'&'}, {L"&lt;", 4, L'<'}, {L"&gt;", 4, L'>'}, {L"&quot;", 6, L'"'}, {L"&apos;", 6, L'\''},
};

}  // namespace

// ---------------------------------------------------------------- CXmlNode

CXmlNode::CXmlNode() : m_iPos(0), m_nAttributes(0), m_pOwner(nullptr) {}

// A handle only; its attribute index belongs to this copy and is not shared with other handles on
// the same element.
CXmlNode::CXmlNode(CXmlMarkup* owner, int index) : m_iPos(index), m_nAttributes(0), m_pOwner(owner) {}

// A handle with no owner, as returned when a link is 0, gives null here and in GetValue.
const wchar_t* CXmlNode::GetName() const {
    if (!m_pOwner) return nullptr;
    return m_pOwner->m_pstrXML + m_pOwner->m_pElements[m_iPos].iStart;
}

const wchar_t* CXmlNode::GetValue() const {
    if (!m_pOwner) return nullptr;
    return m_pOwner->m_pstrXML + m_pOwner->m_pElements[m_iPos].iData;
}

// A link of 0 points at the blank first record, so it stands for "no child", and an empty handle
// is returned.
CXmlNode CXmlNode::FirstChild() const {
    if (!m_pOwner) return CXmlNode();
    unsigned long child = m_pOwner->m_pElements[m_iPos].iChild;
    return child ? CXmlNode(m_pOwner, static_cast<int>(child)) : CXmlNode();
}

CXmlNode CXmlNode::NextSibling() const {
    if (!m_pOwner) return CXmlNode();
    unsigned long next = m_pOwner->m_pElements[m_iPos].iNext;
    return next ? CXmlNode(m_pOwner, static_cast<int>(next)) : CXmlNode();
}

CXmlNode CXmlNode::GetParent() const {
    if (!m_pOwner) return CXmlNode();
    unsigned long parent = m_pOwner->m_pElements[m_iPos].iParent;
    return parent ? CXmlNode(m_pOwner, static_cast<int>(parent)) : CXmlNode();
}

bool CXmlNode::HasChildren() const {
    if (!m_pOwner) return false;
    return m_pOwner->m_pElements[m_iPos].iChild != 0;
}

// Walks the strings the parser left between the name and the data. Example: <a x="1"> becomes
// a\0x\0"1\0> in the buffer, giving name offset 2 ("x") and value offset 5 ("1").
void CXmlNode::IndexAttributes() {
    m_nAttributes = 0;
    const wchar_t* xml = m_pOwner->m_pstrXML;
    const unsigned long data = m_pOwner->m_pElements[m_iPos].iData;
    unsigned long p = m_pOwner->m_pElements[m_iPos].iStart;
    // Every step stays before the element's data position, which lies inside
    // the text, so nothing is read past the text's terminator.
    while (p < data && xml[p]) ++p;
    // Steps over the terminator that ends the element name.
    ++p;
    while (p < data && m_nAttributes < kMaxAttributes) {
        while (IsSpace(xml[p])) ++p;
        unsigned long name = p;
        while (p < data && xml[p]) ++p;
        ++p;
        while (p < data && IsSpace(xml[p])) ++p;
        // The parser leaves each value's opening quote in place, and this is how the value's start
        // is found; anything else ends the scan.
        if (p >= data || xml[p] != L'"') break;
        ++p;
        unsigned long value = p;
        while (p < data && xml[p]) ++p;
        ++p;
        m_aAttributes[m_nAttributes * 2] = static_cast<int>(name);
        m_aAttributes[m_nAttributes * 2 + 1] = static_cast<int>(value);
        ++m_nAttributes;
    }
}

// The index is cached only when it is non-empty, so an element without attributes is scanned again
// on each call; attributes past kMaxAttributes are never seen.
int CXmlNode::AttributeCount() {
    if (!m_pOwner) return 0;
    if (m_nAttributes == 0) IndexAttributes();
    return m_nAttributes;
}

bool CXmlNode::HasAttributes() { return AttributeCount() > 0; }

// An index out of range gives an empty string; only a handle without owner gives null.
const wchar_t* CXmlNode::AttributeName(int index) {
    if (!m_pOwner) return nullptr;
    if (index < 0 || index >= AttributeCount()) return L"";
    return m_pOwner->m_pstrXML + m_aAttributes[index * 2];
}

const wchar_t* CXmlNode::AttributeValue(int index) {
    if (!m_pOwner) return nullptr;
    if (index < 0 || index >= AttributeCount()) return L"";
    return m_pOwner->m_pstrXML + m_aAttributes[index * 2 + 1];
}

// The first attribute with that name wins. The copy is cut to bufferChars - 1 characters and
// always terminated: with bufferChars 4 the value "hello" gives "hel", and the result is still
// true.
bool CXmlNode::FindAttribute(const wchar_t* name, wchar_t* buffer, int bufferChars) {
    if (!m_pOwner || !name || !buffer || bufferChars <= 0) return false;
    int count = AttributeCount();
    for (int i = 0; i < count; ++i) {
        if (wcscmp(m_pOwner->m_pstrXML + m_aAttributes[i * 2], name) != 0) continue;
        const wchar_t* value = m_pOwner->m_pstrXML + m_aAttributes[i * 2 + 1];
        size_t length = wcslen(value);
        size_t room = static_cast<size_t>(bufferChars) - 1;
        if (length > room) length = room;
        wmemcpy(buffer, value, length);
        buffer[length] = L'\0';
        return true;
    }
    return false;
}

// -------------------------------------------------------------- CXmlMarkup

CXmlMarkup::CXmlMarkup(const wchar_t* xml)
    : m_pstrXML(nullptr), m_pElements(nullptr), m_nElements(0), m_nReservedElements(0),
      m_bPreserveWhitespace(true) {
    m_szErrorMsg[0] = L'\0';
    m_szErrorXML[0] = L'\0';
    if (xml) LoadFromString(xml);
}

CXmlMarkup::~CXmlMarkup() { Release(); }

// Nodes read through these pointers, so handles taken before Release or before a new load must not
// be used afterwards.
void CXmlMarkup::Release() {
    free(m_pstrXML);
    free(m_pElements);
    m_pstrXML = nullptr;
    m_pElements = nullptr;
    m_nElements = 0;
    m_nReservedElements = 0;
}

// Fewer than two records means nothing beyond the blank first record was parsed.
CXmlNode CXmlMarkup::GetRoot() {
    if (m_nElements < 2) return CXmlNode();
    return CXmlNode(this, 1);
}

// Keeps at most 99 characters of the message and 49 of the text where parsing stopped; returning
// false lets callers write return Failed(...).
bool CXmlMarkup::Failed(const wchar_t* message, const wchar_t* location) {
    wcsncpy(m_szErrorMsg, message, 99);
    m_szErrorMsg[99] = L'\0';
    m_szErrorXML[0] = L'\0';
    if (location) {
        size_t n = 0;
        while (n < 49 && location[n]) {
            m_szErrorXML[n] = location[n];
            ++n;
        }
        m_szErrorXML[n] = L'\0';
    }
    return false;
}

// Parsing writes into the text, so it works on a private copy.
bool CXmlMarkup::LoadFromString(const wchar_t* xml) {
    Release();
    m_szErrorMsg[0] = L'\0';
    m_szErrorXML[0] = L'\0';
    if (!xml) return Failed(L"No text to parse");
    size_t length = wcslen(xml);
    m_pstrXML = static_cast<wchar_t*>(malloc((length + 1) * sizeof(wchar_t)));
    if (!m_pstrXML) return Failed(L"Out of memory");
    wmemcpy(m_pstrXML, xml, length + 1);
    if (!Parse()) {
        Release();
        return false;
    }
    return true;
}

// Leaves any buffer it allocated in m_pstrXML even on failure; the callers release it.
bool CXmlMarkup::LoadFromBytes(const BYTE* data, DWORD size, int encoding) {
    if (!data && size) return Failed(L"No text to parse");
    if (size > static_cast<DWORD>(INT_MAX)) return Failed(L"File too large");
    if (encoding == XMLFILE_ENCODING_UNICODE) {
        if (size <= 1 || !((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
            return Failed(L"Missing byte-order mark");
        bool bigEndian = data[0] == 0xFE;
        // The mark takes one unit and a trailing odd byte is dropped: 7 bytes give 7 / 2 - 1 = 2
        // characters.
        size_t chars = size / 2 - 1;
        m_pstrXML = static_cast<wchar_t*>(malloc((chars + 1) * sizeof(wchar_t)));
        if (!m_pstrXML) return Failed(L"Out of memory");
        const BYTE* p = data + 2;
        for (size_t i = 0; i < chars; ++i, p += 2)
            m_pstrXML[i] = bigEndian ? static_cast<wchar_t>((p[0] << 8) | p[1]) : static_cast<wchar_t>(p[0] | (p[1] << 8));
        m_pstrXML[chars] = L'\0';
        return true;
    }
    // Any encoding other than the ANSI one is read as UTF-8, and only for UTF-8 is a leading
    // byte-order mark skipped.
    UINT codePage = encoding == XMLFILE_ENCODING_ASNI ? CP_ACP : CP_UTF8;
    if (codePage == CP_UTF8 && size > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        data += 3;
        size -= 3;
    }
    // The first call only measures; the second converts into the sized buffer. Empty input becomes
    // an empty string without conversion.
    int chars = 0;
    if (size > 0) {
        chars = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr, 0);
        if (chars <= 0) return Failed(L"Could not convert text");
    }
    m_pstrXML = static_cast<wchar_t*>(malloc((static_cast<size_t>(chars) + 1) * sizeof(wchar_t)));
    if (!m_pstrXML) return Failed(L"Out of memory");
    if (chars > 0 &&
        MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(data), static_cast<int>(size), m_pstrXML, chars) != chars)
        return Failed(L"Could not convert text");
    m_pstrXML[chars] = L'\0';
    return true;
}

bool CXmlMarkup::LoadFromMemory(const BYTE* data, DWORD size, int encoding) {
    Release();
    m_szErrorMsg[0] = L'\0';
    m_szErrorXML[0] = L'\0';
    if (!LoadFromBytes(data, size, encoding) || !Parse()) {
        Release();
        return false;
    }
    return true;
}

// The file comes from the resource folder, or from the resource archive when one is named. Empty
// files and files over kMaxFileBytes are refused before anything is read.
bool CXmlMarkup::LoadFromFile(const wchar_t* name, int encoding) {
    Release();
    m_szErrorMsg[0] = L'\0';
    m_szErrorXML[0] = L'\0';
    if (!name) return Failed(L"Error opening file");
    const UiString& folder = CWindowManagerUI::ResourceFolder();
    const UiString& archiveName = CWindowManagerUI::ResourceArchiveName();
    BYTE* bytes = nullptr;
    DWORD size = 0;

    if (archiveName.IsEmpty()) {
        PathBuffer path;
        if (!path.assign(folder.GetData()) || !path.append(name)) return Failed(L"Error opening file");
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return Failed(L"Error opening file");
        size = GetFileSize(file, nullptr);
        // Only the low 32 bits of the size are asked for, and INVALID_FILE_SIZE is reported as too
        // large.
        if (size == 0) {
            CloseHandle(file);
            return Failed(L"File is empty");
        }
        if (size == INVALID_FILE_SIZE || size > kMaxFileBytes) {
            CloseHandle(file);
            return Failed(L"File too large");
        }
        bytes = static_cast<BYTE*>(malloc(size));
        DWORD read = 0;
        BOOL ok = bytes && ReadFile(file, bytes, size, &read, nullptr);
        CloseHandle(file);
        if (!ok || read != size) {
            free(bytes);
            return Failed(L"Could not read file");
        }
    } else {
        HZIP zip = nullptr;
        bool ownArchive = false;
        // A cached archive is shared and left open; only an archive opened here is closed after
        // the item is read.
        if (CWindowManagerUI::IsResourceArchiveCached()) {
            zip = static_cast<HZIP>(CWindowManagerUI::CachedResourceArchive());
        } else {
            PathBuffer archivePath;
            if (archivePath.assign(folder.GetData()) && archivePath.append(archiveName.GetData())) {
                zip = OpenZip(archivePath.c_str(), 0, ZIP_FILENAME);
                ownArchive = zip != nullptr;
            }
        }
        if (!zip) return Failed(L"Error opening zip file");
        int index = -1;
        ZipItemInfoW info;
        const wchar_t* error = nullptr;
        if (FindZipItem(zip, name, true, &index, &info) != ZR_OK) {
            error = L"Could not find ziped file";
        } else if (info.unc_size == 0) {
            error = L"File is empty";
        } else if (info.unc_size > kMaxFileBytes) {
            error = L"File too large";
        } else {
            size = info.unc_size;
            // Zero-filled: an item that yields fewer bytes than its directory
            // entry claims leaves no uninitialised memory behind.
            bytes = static_cast<BYTE*>(calloc(size, 1));
            ZRESULT result = bytes ? UnzipItem(zip, index, bytes, size, ZIP_MEMORY) : ZR_FLATE;
            if (result != ZR_OK && result != ZR_MORE) {
                error = L"Could not unzip file";
                free(bytes);
                bytes = nullptr;
            }
        }
        if (ownArchive) CloseZip(zip);
        if (error) return Failed(error);
    }
    // The bytes are converted into the markup's own buffer, so they can be freed whatever the
    // result.
    bool ok = LoadFromMemory(bytes, size, encoding);
    free(bytes);
    return ok;
}

// Grows by half plus 500 records (0, 500, 1250, 2375, ...). Growth can move the array, so callers
// keep indices rather than record pointers across later calls.
CXmlMarkup::XmlElement* CXmlMarkup::AddElement() {
    if (m_nElements >= m_nReservedElements) {
        unsigned long capacity = m_nReservedElements + m_nReservedElements / 2 + 500;
        void* grown = realloc(m_pElements, capacity * sizeof(XmlElement));
        if (!grown) return nullptr;
        m_pElements = static_cast<XmlElement*>(grown);
        m_nReservedElements = capacity;
    }
    XmlElement* element = &m_pElements[m_nElements++];
    memset(element, 0, sizeof(*element));
    return element;
}

// The first record added is the blank one at index 0, so the root gets index 1; depth counts from
// 1 for the kMaxDepth check.
bool CXmlMarkup::Parse() {
    if (m_nElements == 0) m_nReservedElements = 0;
    if (!AddElement()) return Failed(L"Out of memory");
    m_szErrorMsg[0] = L'\0';
    m_szErrorXML[0] = L'\0';
    wchar_t* text = m_pstrXML;
    return ParseElement(text, 0, 1);
}

// Parses the sibling elements of one level. It returns at "</", leaving text on the '<' for the
// caller that owns that end tag, or at the end of text, which is accepted only at the top level
// and directly under the root.
bool CXmlMarkup::ParseElement(wchar_t*& text, unsigned long parent, int depth) {
    unsigned long previous = 0;
    for (;;) {
        text = SkipWhitespace(text);
        if (*text == L'\0' && parent <= 1) return true;
        if (*text != L'<') return Failed(L"Expected start tag", text);
        if (text[1] == L'/') return true;
        *text++ = L'\0';
        text = SkipWhitespace(text);
        // "<!" runs to the next "->" (the tail of "-->") and "<?" to the next "?>"; neither adds a
        // record.
        if (*text == L'!' || *text == L'?') {
            bool comment = *text == L'!';
            // The search ends at the text's terminator: nothing is written
            // ahead of the parse position.
            wchar_t* end = wcsstr(text, comment ? L"->" : L"?>");
            if (!end)
                return Failed(comment ? L"Unterminated comment" : L"Unterminated processing instruction", text);
            text = end + 2;
            continue;
        }

        // The returned pointer is used only before the next AddElement; later writes go through
        // m_pElements[pos] and m_pElements[previous].
        XmlElement* element = AddElement();
        if (!element) return Failed(L"Out of memory", text);
        unsigned long pos = m_nElements - 1;
        element->iStart = static_cast<unsigned long>(text - m_pstrXML);
        element->iParent = parent;
        if (previous) m_pElements[previous].iNext = pos;
        else if (parent) m_pElements[parent].iChild = pos;
        previous = pos;

        wchar_t* nameStart = text;
        text = SkipName(text);
        // A tag cut off after its name, such as "<a" at the end of text, fails here.
        if (*text == L'\0') return Failed(L"Error parsing element name", text);
        // The name is terminated only after the tag is done: a name that ends right at '>' still
        // needs that character for the start-tag check below.
        wchar_t* nameEnd = text;
        if (!ParseAttributes(text)) return false;
        text = SkipWhitespace(text);

        // For "/>" the data offset points at the '/', which becomes the terminator, so GetValue
        // gives an empty string and the attribute scan stops there.
        if (text[0] == L'/' && text[1] == L'>') {
            m_pElements[pos].iData = static_cast<unsigned long>(text - m_pstrXML);
            *text = L'\0';
            text += 2;
        } else {
            if (*text != L'>') return Failed(L"Expected start-tag closing", text);
            ++text;
            // Decoding writes through dest, which trails text once an entity shrinks, so the value
            // is compacted in place.
            m_pElements[pos].iData = static_cast<unsigned long>(text - m_pstrXML);
            wchar_t* dest = text;
            ParseData(text, dest, L'<');
            if (*text == L'\0' && parent <= 1) {
                *dest = L'\0';
                *nameEnd = L'\0';
                return true;
            }
            if (*text != L'<') return Failed(L"Expected end-tag start", text);
            // A '<' not followed by '/' opens a child. Text that is not whitespace between or
            // after children fails in the child level with "Expected start tag", so the value
            // holds only the text before the first child.
            if (text[1] != L'/') {
                if (depth >= kMaxDepth) return Failed(L"Nesting too deep", text);
                if (!ParseElement(text, pos, depth + 1)) return false;
                if (*text == L'\0') {
                    // The children's level ended with the text: only the
                    // root may stay unclosed.
                    *dest = L'\0';
                    *nameEnd = L'\0';
                    if (parent <= 1) return true;
                    return Failed(L"Expected end-tag start", text);
                }
            }
            // At "</".
            *dest = L'\0';
            *text = L'\0';
            text = SkipWhitespace(text + 2);
            size_t nameLength = static_cast<size_t>(nameEnd - nameStart);
            // wcsncmp stops at the text's terminator, which never matches a
            // name character.
            if (wcsncmp(text, nameStart, nameLength) != 0) return Failed(L"Unmatched closing tag", text);
            text = SkipWhitespace(text + nameLength);
            if (*text != L'>') return Failed(L"Unmatched closing tag", text);
            ++text;
        }
        *nameEnd = L'\0';
    }
}

// Turns each name="value" into name\0"value\0 by writing over the character after the name, the
// '=' or a blank before it, and the closing quote. A name without a following quote or '=' fails.
// Reaching the end of text returns true and leaves the missing '>' to the caller.
bool CXmlMarkup::ParseAttributes(wchar_t*& text) {
    if (*text == L'>') return true;
    // A '/' right after the name stays the start of "/>".
    if (*text != L'/') *text++ = L'\0';
    for (;;) {
        text = SkipWhitespace(text);
        if (*text == L'\0' || *text == L'>' || *text == L'/') return true;
        wchar_t* nameEnd = SkipName(text);
        text = SkipWhitespace(nameEnd);
        if (*text != L'=') return Failed(L"Error while parsing attributes", text);
        *text = L' ';
        *nameEnd = L'\0';
        text = SkipWhitespace(text + 1);
        if (*text != L'"') return Failed(L"Expected attribute value", text);
        ++text;
        wchar_t* dest = text;
        if (!ParseData(text, dest, L'"')) return Failed(L"Error while parsing attribute string", text);
        // When an entity made the value shorter, the closing quote would otherwise stay behind the
        // terminator and be read as the start of the next attribute name, so it is blanked too.
        bool shortened = dest != text;
        *dest = L'\0';
        if (shortened) *text = L' ';
        ++text;
    }
}

// Copies until stop or the end of text, decoding the five entities; an unknown '&' is copied as it
// is. Without m_bPreserveWhitespace, whitespace right after a space is dropped. Example: "a&lt;b"
// becomes "a<b" with dest three characters behind text.
bool CXmlMarkup::ParseData(wchar_t*& text, wchar_t*& dest, wchar_t stop) {
    while (*text != L'\0' && *text != stop) {
        if (*text == L'&') {
            const Entity* hit = nullptr;
            for (const Entity& entity : kEntities) {
                // Stops at the terminator: a cut entity never matches.
                if (wcsncmp(text, entity.text, entity.length) == 0) {
                    hit = &entity;
                    break;
                }
            }
            if (hit) {
                *dest++ = hit->value;
                text += hit->length;
            } else {
                *dest++ = *text++;
            }
            continue;
        }
        if (*text == L' ') {
            *dest++ = *text++;
            if (!m_bPreserveWhitespace) text = SkipWhitespace(text);
            continue;
        }
        // Copies the characters CharNextW steps over, at least one, so the loop always moves
        // forward.
        wchar_t* next = CharNextW(text);
        if (next == text) next = text + 1;
        while (text < next && *text) *dest++ = *text++;
    }
    // Blanks the gap between the decoded end and text, so the scan in IndexAttributes crosses it
    // as whitespace.
    for (wchar_t* p = dest; p < text; ++p) *p = L' ';
    // True only when the stop character was reached; ParseElement ignores the result and checks
    // the position itself.
    return *text == stop && stop != L'\0';
}

}  // namespace SkinUI
