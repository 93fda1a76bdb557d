// The big-endian field codec on the one open binary file, with the sticky
// abort flag: once uscita is set every read and write does nothing.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

extern int16_t RefNum;  // the binary file open now
extern uint8_t uscita;  // sticky abort flag of the current operation

void scrivib(unsigned char b);
void scrivii(short v);
void scrivilong(long v);  // written as 32 bits
void scrivir(double const& v);
unsigned char leggib();
short leggii();
long leggilong();  // 32 bits, sign-extended
double leggir();
double leggiOldr();  // 80-bit extended real of the oldest documents
// The nearest double of a big-endian 80-bit extended real.
double X80toD(const uint8_t bytes[10]);
