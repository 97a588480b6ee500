#ifndef QUILVAR_TIMER_H
#define QUILVAR_TIMER_H

// The wall-clock stopwatch that times the colouring.

#include <sys/time.h>

#include <iostream>

// Wall-clock stopwatch with the microsecond resolution of gettimeofday, read in milliseconds.
class Timer {
  friend struct PortaDeTeste;  // the tests set the two instants by hand

 private:
  timeval t1;  // instant of the latest start
  timeval t2;  // instant of the latest stop

 public:
  Timer() : t1{0, 0}, t2{0, 0} {}

  void start() { gettimeofday(&t1, nullptr); }
  void stop() { gettimeofday(&t2, nullptr); }

  // The two differences are not normalised against each other: a negative microsecond
  // difference is simply added, and the sum is still the true interval.
  double getElapsedTimeInMilliSec() const {
    double elapsedTime = static_cast<double>(t2.tv_sec - t1.tv_sec) * 1000.0;
    elapsedTime += static_cast<double>(t2.tv_usec - t1.tv_usec) / 1000.0;
    return elapsedTime;
  }

  // Default stream format: six significant digits, 123.4567 ms prints as 123.457.
  void printElapsedTimeInMilliSec() const {
    std::cout << getElapsedTimeInMilliSec() << " ms" << std::endl;
  }
};

#endif
