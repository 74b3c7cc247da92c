insert into pedidotemp (cliente, produto, garcon, quantidade, acrescimo) values ('7', 11.00, '-0', 1.5000, 2.500);
/* comentário */ insert into pedidotemp (cliente, produto, obs) values (8, 12, 'x')