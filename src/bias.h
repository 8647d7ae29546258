// The circuit of one common-emitter stage with collector feedback: Rc from
// the supply to the collector, Rb from the collector to the base.
#ifndef BIASCALC_BIAS_H
#define BIASCALC_BIAS_H

// The resistors in ohms, as the formulas take them.
struct ohms {
    float Rb = 0;
    float Rc = 0;
};

struct circuit {
    float Vcc;  // supply voltage, V
    float Vc;   // collector voltage, V
    float Rb;   // base resistor, kilo-ohms, as entered
    float Rc;   // collector resistor, kilo-ohms, as entered
    float Hfe;  // current gain
    float Vbe;  // base-emitter voltage, V
    ohms in_ohms = {};  // Rb and Rc rescaled, a solved one its result
};

// Rescales Rb and Rc into in_ohms, computes every quantity entered as 999
// and prints its line, then prints the collector and base currents.
void solve_and_report(circuit &c);

// Kilo-ohms held in ohms, as a resistor's line prints them.
double kohms(float ohms);

// The collector current (mA) and base current (µA) of a circuit that
// solve_and_report has solved, as it computes and stores them.
void currents(const circuit &c, float &Ic, float &Ib);

// The whole dialogue at the console: cycles until a selection other than 1
// or the end of the input.  Answers the program's exit status.
int dialogue();

#endif
