// The circuit of one common-emitter stage with collector feedback: Rc from
// the supply to the collector, Rb from the collector to the base.
#ifndef BIASCALC_BIAS_H
#define BIASCALC_BIAS_H

struct circuit {
    float Vcc;  // supply voltage, V
    float Vc;   // collector voltage, V
    float Rb;   // base resistor: kilo-ohms as entered, ohms once rescaled
    float Rc;   // collector resistor: likewise
    float Hfe;  // current gain
    float Vbe;  // base-emitter voltage, V
};

// Rescales Rb and Rc to ohms, computes every quantity entered as 999 and
// prints its line, then prints the collector and base currents.
void solve_and_report(circuit &c);

// The whole dialogue at the console: cycles until a selection other than 1
// or the end of the input.  Answers the program's exit status.
int dialogue();

#endif
