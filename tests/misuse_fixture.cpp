// Calls of the console that must not compile, one chosen by CASE; CASE 0 is
// every right form, which must.  The tests match each error to the fault
// that it names.
#include <cstdint>

#include "console.h"
#include "scan.h"

void calls()
{
    float f = 0;
    std::int16_t i = 0;
#if CASE == 0
    con_printf("     ベース抵抗  (KΩ)？ ");
    con_printf("\n     ベース抵抗は    %.2fKΩ \n", 282.33);
    con_printf("%c", 27);
    con_printf("%.2f", 1.5f);  // a float is widened, as C's printf has it
    con_printf("ΩΩΩ %.2fμ", 1.0);  // any number of Greek letters, any length
    con_printf("1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
               "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
               "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890");
    con_scanf("%f", &f);
    con_scanf("%d", &i);
#elif CASE == 1  // a text in a buffer, which may change
    char buf[8] = "one";
    con_printf(buf);
#elif CASE == 2  // a text that is not a literal
    const char *text = "one";
    con_printf(text);
#elif CASE == 3
    con_printf("[%.2f]\n", 5);
#elif CASE == 4
    con_printf("%c", 27.0);
#elif CASE == 5
    con_printf("%.2f and %.2f", 1.0);
#elif CASE == 6
    con_printf("100% [%.2f]\n", 1.5);
#elif CASE == 7
    con_printf("no conversion", 1.0);
#elif CASE == 8
    con_printf("%.2f");
#elif CASE == 9
    con_printf("€");
#elif CASE == 10
    con_printf("\xff");
#elif CASE == 11
    con_scanf("%d", &f);
#elif CASE == 12
    con_scanf("%f", &i);
#elif CASE == 13
    con_scanf("%g", &f);
#endif
    (void)f;
    (void)i;
}
