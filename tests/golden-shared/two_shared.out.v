module f(input wire a, input wire b, input wire c, output wire f, output wire g);
  wire p1 = a & b;
  assign f = p1 | c;
  assign g = p1 | ~c;
endmodule
