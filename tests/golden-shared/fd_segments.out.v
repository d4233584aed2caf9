module f(input wire w, input wire x, input wire y, input wire z, output wire sa, output wire sb, output wire sc);
  wire p1 = x & y;
  wire p2 = ~x & z;
  wire p3 = ~x & ~z;
  wire p4 = y & z;
  wire p5 = ~y & ~z;
  wire p6 = x & z;
  assign sa = w | p1 | p3 | p4 | p6;
  assign sb = p2 | p3 | p4 | p5;
  assign sc = p1 | p2 | p5 | p6;
endmodule
