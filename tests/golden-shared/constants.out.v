module f(input wire a, input wire b, output wire zero, output wire one, output wire b_and_a);
  assign zero = 1'b0;
  assign one = 1'b1;
  assign b_and_a = a & b;
endmodule
