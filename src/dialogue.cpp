// The dialogue: each cycle asks for the six circuit values, solves and
// reports, and offers to go on.  (In the browser a read waits by unwinding
// the calls on the way to it, which works only while they are direct: no
// call through a function pointer between here and con_scanf.)
#include <cstdint>

#include "bias.h"
#include "console.h"
#include "scan.h"

static void err()
{
    con_printf("      入力値が不適です。\n");
}

int dialogue()
{
    circuit c = {};
    std::int16_t sel = 0;

    // The entries in the order asked, with their prompts; Hfe and Vbe must
    // be above zero, the others may be zero.
    const struct {
        float *value;
        bool zero_ok;
        const con_text &prompt;
    } entries[] = {
        {&c.Vcc, true, con_plain<"　　 電源電圧      (V)？ ">()},
        {&c.Vc, true, con_plain<"     コレクタ電圧  (V)？ ">()},
        {&c.Rb, true, con_plain<"     ベース抵抗  (KΩ)？ ">()},
        {&c.Rc, true, con_plain<"     コレクタ抵抗(KΩ)？ ">()},
        {&c.Hfe, false, con_plain<"     電流増幅率       ？ ">()},
        {&c.Vbe, false, con_plain<"     ﾍﾞｰｽ･ｴﾐｯﾀ電圧 (V)？ ">()},
    };

    for (;;) {
        con_printf("%c", 27);
        con_printf("                ******   Velmorandiskarthen   *****\n\n");
        con_printf("     ＶCC = 電源電圧        ");
        con_printf("ＶC  = コレクタ電圧\n");
        con_printf("     ＲB  = ベース抵抗      ");
        con_printf("ＲC  = コレクタ抵抗\n");
        con_printf("     ｈFE = 電流増幅率      ");
        con_printf("ＶBE = ﾍﾞｰｽ･ｴﾐｯﾀ電圧\n");
        con_printf("\n     知りたい項目以外の入力をしてください。");
        con_printf("（知りたい項目は999を入力）\n\n");

        for (const auto &e : entries) {
            for (;;) {
                con_write(e.prompt, 0, 0);
                int got = con_scanf("%f", e.value);
                if (got == EOF)
                    return 0;
                // Written so that a NaN, which compares neither way, is refused.
                if (got == 1 && (e.zero_ok ? *e.value >= 0 : *e.value > 0))
                    break;
                err();
            }
        }

        solve_and_report(c);

        con_printf("\n\n        継続-----1\n");
        con_printf("        終了---999\n");
        con_printf("        選択してください。\n");
        if (con_scanf("%d", &sel) != 1 || sel != 1)
            return 0;
        con_printf("\n\n\n");
    }
}
