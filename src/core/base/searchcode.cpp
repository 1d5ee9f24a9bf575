#include "core/base/searchcode.h"

#include "core/db/platform.h"

namespace jxc {

namespace {

// Level-2 characters (lead bytes 0xD8-0xF7): one row of 94 letters per lead
// byte, one letter per trail byte 0xA1-0xFE. Three positions hold
// a blank (0xE2BB, 0xECEA, 0xF2AE).
static const char *const kLevel2[32] = {
    "CJWGNSPGCGNESYPBTYYZDXYKYGTDJNMJQMBSGZSCYJSYYZPGKBZGYCYWYKGKLJSWKPJQHYZWDDZLSGMRYPYWWCCKZNKYDG", // 0xD8
    "TTNJJEYKKZYTCJNMCYLQLYPYQFQRPZSLWBTGKJFYXJWZLTBNCXJJJJZXDTTSQZYCDXXHGCKBPHFFSSYYBGMXLPBYLLLHLX", // 0xD9
    "SPZMYJHSOJNGHDZQYKLGJHXGQZHXQGKEZZWYSCSCJXYEYXADZPMDSSMZJZQJYZCDJEWQJBDZBXGZNZCPWHKXHQKMWFBPBY", // 0xDA
    "DTJZZKQHYLYGXFPTYJYYZPSZLFCHMQSHGMXXSXJJSDCSBBQBEFSJYHXWGZKPYLQBGLDLCCTNMAYDDKSSNGYCSGXLYZAYBN", // 0xDB
    "PTSDKDYLHGYMYLCXPYCJNDQJWXQXFYYFJLEJBZRXCCQWQQSBZKYMGPLBMJRQCFLNYMYQMSQYRBCJTHZTQFRXQHXMJJCJLX", // 0xDC
    "QGJMSHZKBSWYEMYLTXFSYDSGLYCJQXSJNQBSCTYHBFTDCYZDJWYGHQFRXWCKQKXEBPTLPXJZSRMEBWHJLBJSLYYSMDXLCL", // 0xDD
    "QKXLHXJRZJMFQHXHWYWSBHTRXXGLHQHFNMCYKLDYXZPWLGGSMTCFPAJJZYLJTYANJGBJPLQGDZYQYAXBKYSECJSZNSLYZH", // 0xDE
    "ZXLZCGHPXZHZNYTDSBCJKDLZAYFMYDLEBBGQYZKXGLDNDNYSKJSHDLYXBCGHXYPKDQMMZNGMMCLGWZSZXZJFZNMLZZTHCS", // 0xDF
    "YDBDLLSCDDNLKJYKJSYCJLKOHQASDKNHCSGANHDAASHTCPLCPQYBSDMPJLPCJOQLCDHJJYSPRCHNKNNLHLYYQYHWZPTCZG", // 0xE0
    "WWMZFFJQQQQYXACLBHKDJXDGMMYDJXZLLSYGXGKJRYWZWYCLZMSSJZLDBYDCPCXYHLXCHYZJQSQQAGMNYXPFRKSSBJLYXY", // 0xE1
    "SYGLNSCMHCWWMNZJJLXXHCHSYD CTXRYCYXBYHCSMXJSZNPWGPXXTAYBGAJCXLYSDCCWZOCWKCCSBNHCPDYZNFCYYTYCKX", // 0xE2
    "KYBSQKKYTQQXFCWCHCYKELZQBSQYJQCCLMTHSYWHMKTLKJLYCXWHEQQHTQHZPQSQSCFYMMDMGBWHWLGSLLYSDLMLXPTHMJ", // 0xE3
    "HWLJZYHZJXHTXJLHXRSWLWZJCBXMHZQXSDZPMGFCSGLSXYMJSHXPJXWMYQKSMYPLRTHBXFTPMHYXLCHLHLZYLXGSSSSTCL", // 0xE4
    "SLDCLRPBHZHXYYFHBBGDMYCNQQWLQHJJZYWJZYEJJDHPBLQXTQKWHLCHQXAGTLXLJXMSLXHTZKZJECXJCJNMFBYCSFYWYB", // 0xE5
    "JZGNYSDZSQYRSLJPCLPWXSDWEJBJCBCNAYTWGMPABCLYQPCLZXSBNMSGGFNZJJBZSFZYNDXHPLQKZCZWALSBCCJXJYZHWK", // 0xE6
    "YPSGXFZFCDKHJGXDLQFSGDSLQWZKXTMHSBGZMJZRGLYJBPMLMSXLZJQQHZSJCZYDJWBMJKLDDPMJEGXYHYLXHLQYQHKYCW", // 0xE7
    "CJMYYXNATJHYCCXZPCQLBZWWYTWBQCMLPMYRJCCCXFPZNZZLJPLXXYZTZLGDLDCKLYRLZGQTGJHHGJLJAXFGFJZSLCFDQZ", // 0xE8
    "LCLGJDJCSNCLLJPJQDCCLCJXMYZFTSXGCGSBRZXJQQCTZHGYQTJQQLZXJYLYLBCYAMCSTYLPDJBYREGKJZYZHLYSZQLZNW", // 0xE9
    "CZCLLWJQJJJKDGJZOLBBZPPGLGHTGZXYGHZMYCNQSYCYHBHGXKAMTXYXNBSKYZZGJZLQJDFCJXDYGJQJJPMGWGJJJPKQSB", // 0xEA
    "GBMMCJSSCLPQPDXCDYYKYWCJDDYYGYWRHJRTGZNYQLDKLJSZZGZQZJGDYKSHPZMTLCPWNJAFYZDJCNMWESCYGLBTZCGMSS", // 0xEB
    "LLYXQSXSBSJSBBGGGHFJLYPMZJNLYYWDQSHZXTYYWHMCYHYWDBXBTLMSYYYFSXJCSDXXLHJHF SXZQHFZMZCZTQCXZXRTT", // 0xEC
    "DJHNNYZQQMNQDMMGLYDXMJGDHCDYZBFFALLZTDLTFXMXQZDNGWQDBDCZJDXBZGSQQDDJCMBKZFFXMKDMDSYYSZCMLJDSYN", // 0xED
    "SPRSKMKMPCKLGDBQTFZSWTFGGLYPLLJZHGJJGYPZLTCSMCNBTJBQFKTHBYZGKPBBYMTDSSXTBNPDKLEYCJNYCDYKZDDHQH", // 0xEE
    "SDZSCTARLLTKZLGECLLKJLQJAQNBDKKGHPJTZQKSECSHALQFMMGJNLYJBBTMLYZXDCJPLDLPCQDHZYCBZSCZBZMSLJFLKR", // 0xEF
    "ZJSNFRGJHXPDHYJYBZGDLJCSEZGXLBLHYXTWMABCHECMWYJYZLLJJYHLGBDJLSLYGKDZPZXJYYZLWCXSZFGWYYDLYHCLJS", // 0xF0
    "CMBJHBLYZLYCBLYDPDQYSXQZBYTDKYYJYYCNRJMPDJGKLCLJBCTBJDDBBLBLCZQRPPXJCGLZCSHLTOLJNMDDDLNGKAQHQH", // 0xF1
    "JHYKHEZNMSHRP QQJCHGMFPRXHJGDYCHGHLYRZQLCYQJNZSQTKQJYMSZSWLCFQQQXYFGGYPTQWLMCRNFKKFSYYLQBMQAMM", // 0xF2
    "MYXCTPSHCPTXXZZSMPHPSHMCLMLDQFYQXSZYJDJJZZHQPDSZGLSTJBCKBXYQZJSGPSXQZQZRQTBDKYXZKHHGFLBCSMDLDG", // 0xF3
    "DZDBLZYYCXNNCSYBZBFGLZZXSWMSCCMQNJQSBDQSJTXXMBLTXZCLZSHZCXRQJGJYLXZFJPHYXZQQYDFQJJLZZNZJCDGZYG", // 0xF4
    "CTXMZYSCTLKPHTXHTLBJXJLXSCDQXCBBTJFQZFSLTJBTKQBXXJJLJCHCZDBZJDCZJDCPRNPQCJPFCZLCLZXBDMXMPHJSGZ", // 0xF5
    "GSZZQLYLWTJPFSYASMCJBTZYYCWMYTCSJJLQCQLWZMALBXYFBPNLSFHTGJWEJJXXGLLJSTGSHJQLZFKCGNNDSZFDEQFHBS", // 0xF6
    "AQTGYLBXMMYGSZLDYDQMJJRGBJTKGDHGKBLQKBDMBYLXWCXYTTYBKMRTJZXQJBHLMHMJJZMQASLDCYXYQDLQCAFYWYXQHZ", // 0xF7
};

// Level-1 characters (lead bytes 0xB0-0xD7): ranges of trail bytes per lead.
struct Range {
    unsigned char lead;
    unsigned char from;  // first trail byte (0 for "any trail byte")
    unsigned char to;    // last trail byte
    char letter;
};

// A lead byte listed with from = 0 gives its letter for any trail byte.
const Range kLevel1[] = {
    {0xB0, 0xA1, 0xC4, 'A'}, {0xB0, 0xC5, 0xFE, 'B'},
    {0xB1, 0, 0, 'B'},
    {0xB2, 0xA1, 0xC0, 'B'}, {0xB2, 0xCE, 0xCE, 'S'}, {0xB2, 0xC1, 0xFE, 'C'},
    {0xB3, 0, 0, 'C'},
    {0xB4, 0xA1, 0xED, 'C'}, {0xB4, 0xEE, 0xFE, 'D'},
    {0xB5, 0, 0, 'D'},
    {0xB6, 0xA1, 0xE9, 'D'}, {0xB6, 0xEA, 0xFE, 'E'},
    {0xB7, 0xA1, 0xA1, 'E'}, {0xB7, 0xA2, 0xFE, 'F'},
    {0xB8, 0xA1, 0xC0, 'F'}, {0xB8, 0xC1, 0xFE, 'G'},
    {0xB9, 0xA1, 0xFD, 'G'}, {0xB9, 0xFE, 0xFE, 'H'},
    {0xBA, 0, 0, 'H'},
    {0xBB, 0xA1, 0xF6, 'H'}, {0xBB, 0xF7, 0xFE, 'J'},
    {0xBC, 0, 0, 'J'}, {0xBD, 0, 0, 'J'}, {0xBE, 0, 0, 'J'},
    {0xBF, 0xA1, 0xA5, 'J'}, {0xBF, 0xA6, 0xFE, 'K'},
    {0xC0, 0xA1, 0xAB, 'K'}, {0xC0, 0xAC, 0xFE, 'L'},
    {0xC1, 0, 0, 'L'},
    {0xC2, 0xA1, 0xE7, 'L'}, {0xC2, 0xE8, 0xFE, 'M'},
    {0xC3, 0, 0, 'M'},
    {0xC4, 0xA1, 0xC2, 'M'}, {0xC4, 0xC3, 0xFE, 'N'},
    {0xC5, 0xA1, 0xB5, 'N'}, {0xC5, 0xB6, 0xBD, 'O'}, {0xC5, 0xBE, 0xFE, 'P'},
    {0xC6, 0xA1, 0xD9, 'P'}, {0xC6, 0xDA, 0xFE, 'Q'},
    {0xC7, 0, 0, 'Q'},
    {0xC8, 0xA1, 0xBA, 'Q'}, {0xC8, 0xBB, 0xF5, 'R'}, {0xC8, 0xF6, 0xFE, 'S'},
    {0xC9, 0, 0, 'S'}, {0xCA, 0, 0, 'S'},
    {0xCB, 0xA1, 0xF9, 'S'}, {0xCB, 0xFA, 0xFE, 'T'},
    {0xCC, 0, 0, 'T'},
    {0xCD, 0xA1, 0xD9, 'T'}, {0xCD, 0xDA, 0xFE, 'W'},
    {0xCE, 0xA1, 0xF3, 'W'}, {0xCE, 0xF4, 0xFE, 'X'},
    {0xCF, 0, 0, 'X'}, {0xD0, 0, 0, 'X'},
    {0xD1, 0xA1, 0xB8, 'X'}, {0xD1, 0xB9, 0xFE, 'Y'},
    {0xD2, 0, 0, 'Y'}, {0xD3, 0, 0, 'Y'},
    {0xD4, 0xA1, 0xD0, 'Y'}, {0xD4, 0xD1, 0xFE, 'Z'},
    {0xD5, 0, 0, 'Z'}, {0xD6, 0, 0, 'Z'}, {0xD7, 0, 0, 'Z'},
};

QByteArray encodeOne(const QString &ch)
{
    QByteArray bytes;
    if (!platform::toGb2312Bytes(ch, bytes))
        return QByteArray();
    return bytes;
}

} // namespace

QString getPyInitial(unsigned char lead, unsigned char trail)
{
    if (lead >= 0xD8 && lead <= 0xF7) {
        if (trail < 0xA1 || trail > 0xFE)
            return QString();
        return QString(QLatin1Char(kLevel2[lead - 0xD8][trail - 0xA1]));
    }
    // The first matching entry wins (0xB2CE's "S" precedes its "C" range).
    for (const Range &r : kLevel1) {
        if (r.lead != lead)
            continue;
        if (r.from == 0 || (trail >= r.from && trail <= r.to))
            return QString(QLatin1Char(r.letter));
    }
    return QString();
}

QString getPyjmBytes(const QByteArray &ansi)
{
    const int n = int(ansi.size());
    QString result;
    int i = 0;
    while (i < n - 1) {
        const auto b = static_cast<unsigned char>(ansi.at(i));
        if (b >= 0xA0) {
            result += getPyInitial(b, static_cast<unsigned char>(ansi.at(i + 1)));
            i += 2;
        } else {
            result += QLatin1Char(char(b));
            i += 1;
        }
    }
    if (i == n - 1)
        result += QChar(static_cast<unsigned char>(ansi.at(i)));  // the byte as the character it stands for
    // Upper-case the ASCII letters.
    for (QChar &c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

QByteArray toGb2312(const QString &text)
{
    {
        QByteArray all;
        if (platform::toGb2312Bytes(text, all))
            return all;
    }
    // Some character does not map: encode character by character (a fresh
    // encoder each, as the error state of an encoder sticks) and leave out
    // those that fail.
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            len = 2;
        out += encodeOne(text.mid(i, len));
        i += len - 1;
    }
    return out;
}

QString getPyjm(const QString &text) { return getPyjmBytes(toGb2312(text)); }

} // namespace jxc
